/*
 * Declares the functions that each add one group of bindings to the module table handed to them.
 */
#pragma once

#include "script/binder/lua_adaptors.h"
#include "script/binder/lua_binder.h"

// The families that make up `QK.GUI`.

void BindGuiConstants(LuaModule& gui);
void BindMessage(LuaModule& gui);
void BindGraphics(LuaModule& gui);
void BindWidgets(LuaModule& gui);
void BindChoices(LuaModule& gui);
void BindFactories(LuaModule& gui);
void BindDialogs(LuaModule& gui);
