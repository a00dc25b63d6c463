#pragma once

#include "script/binder/lua_adaptors.h"
#include "script/binder/lua_binder.h"

// The families that make up the application's package, in the order in which they are registered.

void BindEditView(LuaModule& vexo);
void BindEvents(LuaModule& vexo);
void BindPreviews(LuaModule& vexo);
void BindPlixUtils(LuaModule& vexo);
void BindScriptFunctions(LuaModule& vexo);
void BindScriptInterface(LuaModule& vexo);
void BindScriptPrefs(LuaModule& vexo);
