#pragma once

#include <initializer_list>
#include <map>

#include "script/binder/lua_handles.h"
#include "script/binder/lua_member.h"

/// The Lua name of a member, and the operation that the error for a null self names when that differs.
struct LuaName {
    LuaName(const char* luaName, const char* operationName = nullptr) : lua(luaName), operation(operationName) {}

    const char* lua;
    const char* operation;
};

/// The defaults of a function's last parameters: `{255}`, `{true, nullptr}`.
using LuaDefaults = std::initializer_list<LuaDefault>;

/// A module or class table that is being filled. This is the part of the binder that needs no templates.
class LuaScope {
public:
    LuaScope(const LuaScope&) = delete;
    LuaScope& operator=(const LuaScope&) = delete;
    ~LuaScope();

    lua_State* State() const { return fState; }

protected:
    /// The global table.
    explicit LuaScope(lua_State* state);
    /// A module inside `parent`. An existing table of that name is reused.
    LuaScope(const LuaScope& parent, const char* name);
    /// A class inside `parent`. `base` is a type name, or null.
    LuaScope(const LuaScope& parent, const char* name, const char* type, const char* base);

    /// Further forms under one name are tried in the order given; when none fits, the last one's error is raised.
    void AddFunction(LuaRole role, LuaName name, LuaForm form, LuaDefaults defaults);
    /// A read-only field has an empty setter.
    void AddField(LuaRole role, LuaName name, LuaForm getter, LuaForm setter);
    void AddConstant(const char* name, double value);

    /// Stops the program at start-up when a binding breaks a rule of the binder.
    void Require(bool condition, const char* name, const char* rule) const;

private:
    LuaMember& Record(LuaRole role, const char* name) const;
    void DeclareTypesOf(const LuaForm& form) const;
    void PushTable() const;
    void KeepTable(const char* name);
    void SetClosure(const char* name, int (*function)(lua_State*), LuaMember& member) const;

    lua_State* fState;
    std::string fPath;
    const char* fType = nullptr;
    int fTable = 0;  ///< A reference in Lua's registry.
    std::map<std::string, LuaMember*> fFunctions;
};
