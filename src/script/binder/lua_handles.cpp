#include "script/binder/lua_handles.h"

#include <tolua.h>

#include <string>

#include "script/host/qk_lua.h"

namespace {

// Tables in Lua's registry, keyed by the addresses of these variables.
char gDeleters;   // metatable -> deleter, for the classes that have a collector
char gCollected;  // handle -> deleter, for the objects that the collector frees
char gOwners;     // handle of a part -> handle of its owner
char gHasParts;   // handle of an owner -> true

/// tolua's own table from addresses to handles.
constexpr const char* kHandleCache = "tolua_ubox";

void CreateWeakKeyedTable(lua_State* state, const void* table) {
    lua_newtable(state);
    lua_newtable(state);
    lua_pushliteral(state, "k");
    lua_setfield(state, -2, "__mode");
    lua_setmetatable(state, -2);
    lua_rawsetp(state, LUA_REGISTRYINDEX, table);
}

/// Pushes table[the value at `key`].
void PushEntry(lua_State* state, const void* table, int key) {
    key = lua_absindex(state, key);
    lua_rawgetp(state, LUA_REGISTRYINDEX, table);
    lua_pushvalue(state, key);
    lua_rawget(state, -2);
    lua_remove(state, -2);
}

/// Pops a value into table[the value at `key`], which is an absolute index.
void PopEntry(lua_State* state, const void* table, int key) {
    lua_rawgetp(state, LUA_REGISTRYINDEX, table);
    lua_pushvalue(state, key);
    lua_pushvalue(state, -3);
    lua_rawset(state, -3);
    lua_pop(state, 2);
}

bool HasEntry(lua_State* state, const void* table, int key) {
    PushEntry(state, table, key);
    const bool found = !lua_isnil(state, -1);
    lua_pop(state, 1);
    return found;
}

LuaDeleter DeleterEntry(lua_State* state, const void* table, int key) {
    PushEntry(state, table, key);
    const auto deleter = reinterpret_cast<LuaDeleter>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    return deleter;
}

void SetDeleterEntry(lua_State* state, const void* table, int key, LuaDeleter deleter) {
    key = lua_absindex(state, key);
    if (deleter)
        lua_pushlightuserdata(state, reinterpret_cast<void*>(deleter));
    else
        lua_pushnil(state);
    PopEntry(state, table, key);
}

void*& SlotOf(lua_State* state, int handle) {
    return *static_cast<void**>(lua_touserdata(state, handle));
}

int Collect(lua_State* state) {
    lua_settop(state, 1);
    const LuaDeleter deleter = DeleterEntry(state, &gCollected, 1);
    if (void* object = deleter ? SlotOf(state, 1) : nullptr) {
        LuaDetach(state, object);
        SlotOf(state, 1) = nullptr;
        deleter(object);
    }
    return 0;
}

bool IsHandle(lua_State* state, int index) {
    if (lua_type(state, index) != LUA_TUSERDATA || !luaL_getmetafield(state, index, "__gc"))
        return false;
    const bool ours = lua_tocfunction(state, -1) == Collect;
    lua_pop(state, 1);
    return ours;
}

/// Detaches the handle at `handle` alone: its object leaves tolua's table, and the handle leads nowhere.
void DetachOne(lua_State* state, int handle) {
    if (void* object = SlotOf(state, handle)) {
        lua_getfield(state, LUA_REGISTRYINDEX, kHandleCache);
        lua_pushnil(state);
        lua_rawsetp(state, -2, object);
        lua_pop(state, 1);
        SlotOf(state, handle) = nullptr;
    }
}

/// Pushes a table from each owner to the list of its parts, made in one pass over the parts.
void PushPartsByOwner(lua_State* state) {
    lua_newtable(state);
    const int byOwner = lua_gettop(state);
    lua_rawgetp(state, LUA_REGISTRYINDEX, &gOwners);
    for (lua_pushnil(state); lua_next(state, -2);) {
        lua_pushvalue(state, -1);
        lua_rawget(state, byOwner);
        if (lua_isnil(state, -1)) {
            lua_pop(state, 1);
            lua_newtable(state);
            lua_pushvalue(state, -2);
            lua_pushvalue(state, -2);
            lua_rawset(state, byOwner);
        }
        lua_pushvalue(state, -3);
        lua_rawseti(state, -2, static_cast<int>(lua_rawlen(state, -2)) + 1);
        lua_pop(state, 2);
    }
    lua_pop(state, 1);
}

/// Detaches the handle on top of the stack, and those of its parts. The parts are found in one pass, however many
/// there are: a script may hold thousands of points of a mesh that goes, and their vectors.
void DetachHandle(lua_State* state) {
    const int handle = lua_gettop(state);
    luaL_checkstack(state, 8, nullptr);
    DetachOne(state, handle);
    if (!HasEntry(state, &gHasParts, handle))
        return;

    PushPartsByOwner(state);
    const int byOwner = lua_gettop(state);
    // The owners whose parts are still to be detached.
    lua_newtable(state);
    const int pending = lua_gettop(state);
    lua_pushvalue(state, handle);
    lua_rawseti(state, pending, 1);
    for (int next = 1, last = 1; next <= last; ++next) {
        lua_rawgeti(state, pending, next);
        const int owner = lua_gettop(state);
        lua_pushnil(state);
        PopEntry(state, &gHasParts, owner);
        lua_pushvalue(state, owner);
        lua_rawget(state, byOwner);
        if (lua_istable(state, -1)) {
            const int parts = lua_gettop(state);
            for (int index = 1; index <= static_cast<int>(lua_rawlen(state, parts)); ++index) {
                lua_rawgeti(state, parts, index);
                DetachOne(state, lua_gettop(state));
                if (HasEntry(state, &gHasParts, -1))
                    lua_rawseti(state, pending, ++last);
                else
                    lua_pop(state, 1);
            }
        }
        lua_settop(state, owner - 1);
    }
    lua_settop(state, handle);
}

int TakeOwnership(lua_State* state) {
    LuaDeleter deleter = nullptr;
    if (IsHandle(state, 1) && !LuaIsPart(state, 1) && lua_getmetatable(state, 1))
        deleter = DeleterEntry(state, &gDeleters, -1);
    if (deleter && !HasEntry(state, &gCollected, 1))
        SetDeleterEntry(state, &gCollected, 1, deleter);
    lua_pushboolean(state, deleter != nullptr);
    return 1;
}

int ReleaseOwnership(lua_State* state) {
    const bool isHandle = IsHandle(state, 1);
    if (isHandle)
        LuaDisown(state, 1);
    lua_pushboolean(state, isHandle);
    return 1;
}

int Release(lua_State* state) {
    lua_settop(state, 1);
    if (IsHandle(state, 1))
        DetachHandle(state);
    return 0;
}

int Cast(lua_State* state) {
    const char* type = lua_tostring(state, 2);
    if (!type || !(lua_isnil(state, 1) || IsHandle(state, 1) || lua_islightuserdata(state, 1)))
        return luaL_error(state, "Invalid arguments for 'tolua.cast' function");
    tolua_getmetatable(state, type);
    if (!lua_istable(state, -1) || (lua_getfield(state, -1, "__gc"), lua_tocfunction(state, -1) != Collect))
        return luaL_error(state, "Unknown 'type' for 'tolua.cast' function");
    LuaPushBorrowed(state, lua_islightuserdata(state, 1) ? lua_touserdata(state, 1) : LuaObjectAt(state, 1), type);
    return 1;
}

/// Leaves the type's metatable on the stack.
void InstallCollector(lua_State* state, const char* type) {
    tolua_getmetatable(state, type);
    lua_pushliteral(state, "__gc");
    lua_pushcfunction(state, Collect);
    lua_rawset(state, -3);
}

}  // namespace

void LuaOpenHandles(lua_State* state) {
    lua_rawgetp(state, LUA_REGISTRYINDEX, &gCollected);
    const bool open = !lua_isnil(state, -1);
    lua_pop(state, 1);
    if (open)
        return;

    tolua_open(state);
    for (const char* table : {&gDeleters, &gCollected, &gOwners, &gHasParts})
        CreateWeakKeyedTable(state, table);

    constexpr luaL_Reg kFunctions[] = {{"takeownership", TakeOwnership},
                                       {"releaseownership", ReleaseOwnership},
                                       {"release", Release},
                                       {"cast", Cast},
                                       {nullptr, nullptr}};
    lua_getglobal(state, "tolua");
    luaL_setfuncs(state, kFunctions, 0);
    lua_pop(state, 1);
}

void LuaDeclareType(lua_State* state, const char* type, LuaDeleter deleter) {
    const int top = lua_gettop(state);
    tolua_getmetatable(state, type);
    if (lua_isnil(state, -1))
        tolua_usertype(state, type);
    InstallCollector(state, (std::string("const ") + type).c_str());
    InstallCollector(state, type);
    if (deleter)
        SetDeleterEntry(state, &gDeleters, -1, deleter);
    lua_settop(state, top);
}

void LuaDeclareBase(lua_State* state, const char* type) {
    LuaDeclareType(state, type);
    lua_newtable(state);  // Takes the class table, and is dropped.
    tolua_cclass(state, type, type, "", nullptr);
    lua_pop(state, 1);
}

void LuaPushBorrowed(lua_State* state, const void* object, const char* type) {
    // A detach left for this thread may be of an object that lay where this one lies: it must not reach this handle.
    QK_Lua::gLuaLock.RunLeftTasks();
    tolua_pushusertype(state, const_cast<void*>(object), type);
}

void LuaPushNew(lua_State* state, void* object, const char* type, LuaDeleter deleter) {
    // Any handle for this address is left over from an object that is gone.
    QK_Lua::gLuaLock.RunLeftTasks();
    LuaDetach(state, object);
    tolua_pushusertype(state, object, type);
    if (deleter)
        SetDeleterEntry(state, &gCollected, -1, deleter);
}

void* LuaObjectAt(lua_State* state, int index) {
    return lua_type(state, index) == LUA_TUSERDATA ? SlotOf(state, index) : nullptr;
}

void LuaMarkAsPart(lua_State* state, int part, int owner) {
    part = lua_absindex(state, part);
    owner = lua_absindex(state, owner);
    lua_pushvalue(state, owner);
    PopEntry(state, &gOwners, part);
    lua_pushboolean(state, true);
    PopEntry(state, &gHasParts, owner);
}

bool LuaIsPart(lua_State* state, int index) {
    return HasEntry(state, &gOwners, index);
}

void LuaDisown(lua_State* state, int index) {
    SetDeleterEntry(state, &gCollected, index, nullptr);
}

void LuaDetach(lua_State* state, const void* object) {
    const int top = lua_gettop(state);
    lua_getfield(state, LUA_REGISTRYINDEX, kHandleCache);
    if (lua_istable(state, -1)) {
        lua_rawgetp(state, -1, object);
        if (!lua_isnil(state, -1))
            DetachHandle(state);
    }
    lua_settop(state, top);
}
