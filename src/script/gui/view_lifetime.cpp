#include "script/gui/view_lifetime.h"

#include <tolua.h>

#include <mutex>
#include <vector>

#include "gui/window/destruction_hook.h"
#include "script/binder/lua_handles.h"
#include "script/gui/qk_simple_dialog.h"
#include "script/host/qk_lua.h"

namespace {

/// Guarded by the Lua lock. Never destroyed, as a view may be destroyed at exit.
std::vector<lua_State*>& gStates = *new std::vector<lua_State*>;

void DetachEverywhere(const QK_Handler* object) {
    const std::lock_guard lock(QK_Lua::gLuaLock);
    for (lua_State* state : gStates) {
        lua_checkstack(state, LUA_MINSTACK);
        LuaDetach(state, object);
    }
}

int StateIsClosing(lua_State* state) {
    std::erase(gStates, state);
    QK_SimpleDialog::ForgetHost(QK_Lua::FindOwner(state));
    return 0;
}

}  // namespace

void FollowViewLifetimes(lua_State* state) {
    gStates.push_back(state);
    gDestructionHook = DetachEverywhere;

    // A value that only the closing of the state finalises.
    lua_newtable(state);
    lua_newtable(state);
    lua_pushcfunction(state, StateIsClosing);
    lua_setfield(state, -2, "__gc");
    lua_setmetatable(state, -2);
    luaL_ref(state, LUA_REGISTRYINDEX);
}
