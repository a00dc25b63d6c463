#include "script/binder/lua_scope.h"

#include <tolua.h>

#include <cstdio>
#include <cstdlib>

#include "script/binder/lua_dispatch.h"

namespace {

constexpr std::string_view kReadOnlyPrefix = "const ";

const char* OperationOf(LuaName name) {
    constexpr std::pair<std::string_view, const char*> kOperators[] = {
        {".add", "operator+"}, {".sub", "operator-"}, {".mul", "operator*"}, {".div", "operator/"},
        {".eq", "operator=="}, {".lt", "operator<"},  {".le", "operator<="}};
    for (const auto& [entry, operation] : kOperators) {
        if (entry == name.lua)
            return operation;
    }
    return name.operation ? name.operation : name.lua;
}

std::string Join(const std::string& path, const char* name) {
    return path.empty() ? name : path + '.' + name;
}

/// Pushes table[key] of the table on top, without its metamethods.
void PushRawField(lua_State* state, const char* key) {
    lua_pushstring(state, key);
    lua_rawget(state, -2);
}

}  // namespace

LuaScope::LuaScope(lua_State* state) : fState(state) {
    LuaOpenHandles(state);
    lua_pushglobaltable(state);
    fTable = luaL_ref(state, LUA_REGISTRYINDEX);
}

LuaScope::LuaScope(const LuaScope& parent, const char* name) : fState(parent.fState), fPath(Join(parent.fPath, name)) {
    parent.Record(LuaRole::Module, name);
    parent.PushTable();
    tolua_module(fState, name, false);
    KeepTable(name);
}

LuaScope::LuaScope(const LuaScope& parent, const char* name, const char* type, const char* base)
    : fState(parent.fState), fPath(Join(parent.fPath, name)), fType(type) {
    LuaMember& record = parent.Record(LuaRole::Class, name);
    record.type = type;
    record.base = base;

    LuaDeclareType(fState, type);
    if (base) {
        tolua_getmetatable(fState, base);
        const bool baseIsBound = lua_istable(fState, -1) && lua_getmetatable(fState, -1);
        Require(baseIsBound, "", "a base class is bound before the classes derived from it");
        lua_pop(fState, 2);
    }
    parent.PushTable();
    tolua_cclass(fState, name, type, base ? base : "", nullptr);
    KeepTable(name);
}

LuaScope::~LuaScope() {
    luaL_unref(fState, LUA_REGISTRYINDEX, fTable);
}

void LuaScope::AddFunction(LuaRole role, LuaName name, LuaForm form, LuaDefaults defaults) {
    Require(defaults.size() <= form.parameters.size(), name.lua, "there are more defaults than parameters");
    form.defaults = defaults;
    form.operation = OperationOf(name);
    DeclareTypesOf(form);

    LuaMember*& member = fFunctions[name.lua];
    if (!member) {
        member = &Record(role, name.lua);
        PushTable();
        SetClosure(name.lua, LuaDispatchCall, *member);
    }
    Require(member->role == role, name.lua, "all forms of a name are called in the same way");
    member->forms.push_back(std::move(form));
}

void LuaScope::AddField(LuaRole role, LuaName field, LuaForm getter, LuaForm setter) {
    const char* name = field.lua;
    getter.operation = setter.operation = OperationOf(field);
    LuaMember& member = Record(role, name);
    member.forms.push_back(std::move(getter));
    if (setter.invoke)
        member.forms.push_back(std::move(setter));
    for (const LuaForm& form : member.forms)
        DeclareTypesOf(form);

    // tolua makes its tables of accessors, but takes only plain functions; ours go in afterwards.
    const bool writable = member.forms.size() > 1;
    PushTable();
    tolua_variable(fState, name, LuaDispatchGet, writable ? LuaDispatchSet : nullptr);
    PushRawField(fState, ".get");
    SetClosure(name, LuaDispatchGet, member);
    if (writable) {
        PushRawField(fState, ".set");
        SetClosure(name, LuaDispatchSet, member);
    }
    lua_pop(fState, 1);
}

void LuaScope::AddConstant(const char* name, double value) {
    Record(LuaRole::Constant, name).value = value;
    PushTable();
    tolua_constant(fState, name, value);
    lua_pop(fState, 1);
}

void LuaScope::Require(bool condition, const char* name, const char* rule) const {
    if (condition)
        return;
    std::fprintf(stderr, "Binding %s breaks the rule: %s.\n", Join(fPath, name).c_str(), rule);
    std::abort();
}

LuaMember& LuaScope::Record(LuaRole role, const char* name) const {
    LuaMember& member = LuaAddToCatalog(fState, {});
    member.role = role;
    member.scope = fPath;
    member.name = name;
    member.type = fType;
    return member;
}

void LuaScope::DeclareTypesOf(const LuaForm& form) const {
    for (const std::span<const LuaSlot> slots : {form.parameters, form.results}) {
        for (const LuaSlot& slot : slots) {
            if (slot.kind != LuaKind::Object)
                continue;
            const bool readOnly = std::string_view(slot.type).starts_with(kReadOnlyPrefix);
            LuaDeclareType(fState, slot.type + (readOnly ? kReadOnlyPrefix.size() : 0));
        }
    }
}

void LuaScope::PushTable() const {
    lua_rawgeti(fState, LUA_REGISTRYINDEX, fTable);
}

/// Takes this scope's table from its parent's, which is on top of the stack and is popped.
void LuaScope::KeepTable(const char* name) {
    PushRawField(fState, name);
    fTable = luaL_ref(fState, LUA_REGISTRYINDEX);
    lua_pop(fState, 1);
}

/// Stores the closure in the table on top of the stack, and pops that table.
void LuaScope::SetClosure(const char* name, lua_CFunction function, LuaMember& member) const {
    lua_pushstring(fState, name);
    lua_pushlightuserdata(fState, &member);
    lua_pushcclosure(fState, function, 1);
    lua_rawset(fState, -3);
    lua_pop(fState, 1);
}
