/*
 * Opens the Lua package: `GUI` is nested in `QK`, the state is registered for view destruction,
 * and then each family binds into that one table.
 */
#include "script/gui/gui_package.h"

#include "script/binder/lua_package.h"
#include "script/gui/gui_families.h"
#include "script/gui/view_lifetime.h"

int luaopen_pkg_qk_gui(lua_State* state) {
    const LuaModule qk(LuaModule(state), "QK");
    LuaModule gui(qk, "GUI");
    FollowViewLifetimes(state);
    BindGuiConstants(gui);
    BindMessage(gui);
    BindGraphics(gui);
    BindWidgets(gui);
    BindChoices(gui);
    BindFactories(gui);
    BindDialogs(gui);
    return 1;
}

int tolua_pkg_qk_gui_open(lua_State* state) {
    return LuaOpenPackage(state, luaopen_pkg_qk_gui, "pkg_qk_gui");
}
