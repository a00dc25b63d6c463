#pragma once

#include "script/binder/lua_type_name.h"

struct lua_State;

// A handle is the Lua value of a C++ object. tolua keeps one for each address. Who frees the object is recorded
// with the handle and not with the address, so that the finaliser of a stale handle can never free a newer object
// that happens to lie in the same place.

using LuaDeleter = void (*)(void* object);

template <class T>
void LuaDelete(void* object) {
    delete static_cast<T*>(object);
}

/// Prepares the state for handles. Further calls do nothing.
void LuaOpenHandles(lua_State* state);

/// Makes a type name known, with its read-only form. Given a deleter, scripts may hand its objects to the collector.
void LuaDeclareType(lua_State* state, const char* type, LuaDeleter deleter = nullptr);

/// Makes a type known that has no class table of its own, but is the base of a class.
void LuaDeclareBase(lua_State* state, const char* type);

/// Pushes the handle of an object that belongs to someone else; nil for null.
void LuaPushBorrowed(lua_State* state, const void* object, const char* type);

template <class T>
void LuaPushBorrowed(lua_State* state, T* object) {
    LuaPushBorrowed(state, object, LuaTypeName<T>());
}

/// Pushes a new handle for an object just made. With a deleter, the collector frees the object.
void LuaPushNew(lua_State* state, void* object, const char* type, LuaDeleter deleter);

/// The object of the handle at `index`; null for nil and for a detached handle.
void* LuaObjectAt(lua_State* state, int index);

/// Records that the handle at `part` refers into the object of the handle at `owner`, which it then keeps alive.
void LuaMarkAsPart(lua_State* state, int part, int owner);
bool LuaIsPart(lua_State* state, int index);

/// Takes the object of the handle at `index` from the collector.
void LuaDisown(lua_State* state, int index);

/// To be called when an object that scripts may have seen is destroyed: its handle and those of its parts then hold
/// null, and using them raises an error.
void LuaDetach(lua_State* state, const void* object);
