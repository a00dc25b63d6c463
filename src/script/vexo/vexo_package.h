#pragma once

struct lua_State;

/// Fills the table `VEXO` with the engine's classes and constants. Open `QK` and `QK.GUI` first.
int luaopen_pkg_vexo(lua_State* state);
int tolua_pkg_vexo_open(lua_State* state);
