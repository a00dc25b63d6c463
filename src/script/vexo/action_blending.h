#pragma once

#include "script/binder/lua_conversions.h"

class VexoLayer;

// The two forms of a layer's `BlendActions`. They read `count` entries of each table, and write them back.

void BlendActionTables(VexoLayer& layer, int frame, bool relative, int count, LuaTableValue names,
                       LuaTableValue weights, lua_State* state);
void BlendActionTablesWithMode(VexoLayer& layer, int frame, int mode, int count, LuaTableValue names,
                               LuaTableValue weights, LuaTableValue settings, lua_State* state);
