#include "script/vexo/vexo_package.h"

#include "script/binder/lua_package.h"
#include "script/vexo/vexo_families.h"

int luaopen_pkg_vexo(lua_State* state) {
    LuaModule globals(state);
    LuaModule vexo(globals, "VEXO");
    BindConstants(globals, vexo);
    BindSettings(globals, vexo);
    BindChannels(vexo);
    BindLayerRecords(vexo);
    BindLayer(vexo);
    BindContentLayers(vexo);
    BindGroupLayers(vexo);
    BindModelLayers(vexo);
    BindDocument(vexo);
    BindMesh(vexo);
    BindShapes(vexo);
    BindSkeleton(vexo);
    BindModel(vexo);
    return 1;
}

int tolua_pkg_vexo_open(lua_State* state) {
    return LuaOpenPackage(state, luaopen_pkg_vexo, "pkg_vexo");
}
