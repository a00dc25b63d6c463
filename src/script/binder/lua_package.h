#pragma once

#include <tolua.h>

/// Calls a package's registration function through Lua, with the package's name. Returns 1.
inline int LuaOpenPackage(lua_State* state, lua_CFunction registration, const char* name) {
    lua_pushcfunction(state, registration);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
    return 1;
}
