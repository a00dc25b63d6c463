#include "script/vexo/vexo_package.h"

#include "script/binder/lua_package.h"
#include "script/gui/view_lifetime.h"
#include "script/vexo/vexo_families.h"

int luaopen_pkg_vexo(lua_State* state) {
    LuaModule globals(state);
    LuaModule vexo(globals, "VEXO");
    // Undo destroys layers, and a new one may be given the memory of one that went: a script holding the old
    // handle must not reach the new layer, nor a freed one.
    FollowLayerLifetimes(state);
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
