#pragma once

struct lua_State;

// The C functions behind every binding. Each is pushed as a closure over its `LuaMember`.

int LuaDispatchCall(lua_State* state);
int LuaDispatchGet(lua_State* state);
int LuaDispatchSet(lua_State* state);
