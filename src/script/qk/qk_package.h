#pragma once

class LuaModule;
struct lua_State;

/// Fills the table `QK` with the framework's value types.
int luaopen_pkg_qk(lua_State* state);
int tolua_pkg_qk_open(lua_State* state);

// The families that make it up.
void BindColors(LuaModule& qk);
void BindGeometry(LuaModule& qk);
