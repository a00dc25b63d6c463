#include "app/tools/bindings/plix_package.h"

#include "app/tools/bindings/plix_families.h"
#include "script/binder/lua_package.h"

namespace {

/// The first code of the messages of a tool's own option widgets.
constexpr int kMessageBase = -10000;

}  // namespace

int luaopen_pkg_plix(lua_State* state) {
    LuaModule globals(state);
    LuaModule vexo(globals, "VEXO");
    BindEditView(vexo);
    vexo.Constant("MSG_BASE", kMessageBase);
    BindEvents(vexo);
    BindPreviews(vexo);
    BindPlixUtils(vexo);
    BindScriptFunctions(vexo);
    BindScriptInterface(vexo);
    BindScriptPrefs(vexo);
    return 1;
}

int tolua_pkg_plix_open(lua_State* state) {
    return LuaOpenPackage(state, luaopen_pkg_plix, "pkg_plix");
}
