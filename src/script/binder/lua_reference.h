#pragma once

#include <string>

struct lua_State;

/// Everything bound in the state, as Markdown: a section for each table and class, and a line for each form.
std::string LuaReference(lua_State* state);
