#include "script/gui/view_lifetime.h"

#include <tolua.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/engine_destruction_hook.h"
#include "gui/window/destruction_hook.h"
#include "script/binder/lua_handles.h"
#include "script/gui/qk_simple_dialog.h"
#include "script/host/qk_lua.h"

namespace {

/// Guarded by the Lua lock. Never destroyed, as a view may be destroyed at exit.
std::vector<lua_State*>& gStates = *new std::vector<lua_State*>;

/// The Lua lock is held.
void DetachLocked(const void* object) {
    for (lua_State* state : gStates) {
        lua_checkstack(state, LUA_MINSTACK);
        LuaDetach(state, object);
    }
}

/// Views go inside a window's event, while the window is locked; the Lua lock serves the main thread while it waits.
void DetachEverywhere(const QK_Handler* object) {
    const std::lock_guard lock(QK_Lua::gLuaLock);
    DetachLocked(object);
}

/// Layers, documents, meshes and skeletons go on any thread, also while another thread runs a layer script and waits
/// for the main thread, so this never waits for the lock: while another thread holds it, the next thread to take it
/// detaches the object's handle, before a script that it runs can reach the object through one that it kept. A render
/// thread lets go of its copy of the story while the others run its scripts.
void DetachWithoutWaiting(const void* object) {
    QK_Lua::gLuaLock.RunWithoutWaiting(DetachLocked, object);
}

int StateIsClosing(lua_State* state) {
    std::erase(gStates, state);
    QK_SimpleDialog::ForgetHost(QK_Lua::FindOwner(state));
    return 0;
}

}  // namespace

void FollowLayerLifetimes(lua_State* state) {
    const std::lock_guard lock(QK_Lua::gLuaLock);
    if (std::ranges::find(gStates, state) == gStates.end())
        FollowViewLifetimes(state);
    gEngineDestructionHook = DetachWithoutWaiting;
}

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
