#pragma once

struct lua_State;

/// Adds the application's classes to the table `VEXO`: the edit view, the events of tools, the previews of script
/// dialogs, the page-and-panel utilities, the script interface and the script preferences. Open the engine's package
/// first.
int luaopen_pkg_plix(lua_State* state);
int tolua_pkg_plix_open(lua_State* state);
