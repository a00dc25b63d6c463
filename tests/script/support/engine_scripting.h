#pragma once

#include "script/binder/lua_handles.h"
#include "tests/script/support/lua_fixture.h"

/// Opens `QK`, `QK.GUI` and `VEXO`, and defines `vec(x, y)`, `vec3(x, y, z)` and `rgb(r, g, b)`.
void OpenEngineScripting(QK_Lua& lua);

/// Lends the object to scripts as a global.
void LendObject(lua_State* state, const char* name, void* object, const char* type);

template <class T>
void LendObject(lua_State* state, const char* name, T& object) {
    LendObject(state, name, &object, LuaTypeName<T>());
}
