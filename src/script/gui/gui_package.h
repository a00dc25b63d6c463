#pragma once

struct lua_State;

/// Fills the table `QK.GUI` with messages, graphics, widgets and dialogs.
int luaopen_pkg_qk_gui(lua_State* state);
int tolua_pkg_qk_gui_open(lua_State* state);

/// Adds `QK.GUI.SimpleDialogRegister`.
void qk_gui_register_extras(lua_State* state);
