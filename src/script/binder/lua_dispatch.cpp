#include "script/binder/lua_dispatch.h"

#include <tolua.h>

#include <exception>

#include "script/binder/lua_handles.h"
#include "script/binder/lua_member.h"

namespace {

const LuaMember& CalledMember(lua_State* state) {
    return *static_cast<const LuaMember*>(lua_touserdata(state, lua_upvalueindex(1)));
}

/// `text` begins with tolua's marker for the kind of detail to append, if any.
[[noreturn]] void Raise(lua_State* state, const std::string& text, tolua_Error* detail = nullptr) {
    tolua_error(state, text.c_str(), detail);
    std::terminate();  // tolua_error does not return.
}

[[noreturn]] void RaiseArgumentError(lua_State* state, const LuaMember& member, tolua_Error detail) {
    Raise(state, "#ferror in function '" + member.name + "'.", &detail);
}

bool Accepts(lua_State* state, int index, const LuaSlot& slot, tolua_Error* error) {
    switch (slot.kind) {
        case LuaKind::Integer:
        case LuaKind::Number: return tolua_isnumber(state, index, false, error);
        case LuaKind::Boolean: return tolua_isboolean(state, index, false, error);
        case LuaKind::Text: return tolua_isstring(state, index, false, error);
        case LuaKind::Object: return tolua_isusertype(state, index, slot.type, false, error);
        case LuaKind::Address: return tolua_isuserdata(state, index, false, error);
        case LuaKind::Table: return tolua_istable(state, index, false, error);
        case LuaKind::Anything: return tolua_isvalue(state, index, false, error);
        case LuaKind::Nothing: break;
    }
    return false;
}

int RequiredCount(const LuaForm& form) {
    return int(form.parameters.size() - form.defaults.size());
}

/// Whether the arguments from index `first` on fit the form.
bool Matches(lua_State* state, int first, const LuaForm& form, tolua_Error* error) {
    const int given = lua_gettop(state) - first + 1;
    const int count = int(form.parameters.size());
    for (int i = 0; i < count && (i < given || i < RequiredCount(form)); ++i) {
        if (!Accepts(state, first + i, form.parameters[i], error))
            return false;
    }
    return tolua_isnoobj(state, first + count, error);
}

bool IsMissingObject(lua_State* state, int index, const LuaSlot& slot) {
    return slot.kind == LuaKind::Object && !slot.acceptsNull && !LuaObjectAt(state, index);
}

/// nil passes the test for an object, and so helps to choose the form, but reaches only parameters that give it a
/// meaning. An optional object has one.
void RefuseMissingObjects(lua_State* state, int first, const LuaMember& member, const LuaForm& form) {
    for (int i = 0; i < RequiredCount(form); ++i) {
        if (!IsMissingObject(state, first + i, form.parameters[i]))
            continue;
        if (i == 0 && member.role == LuaRole::Method)
            Raise(state, std::string("invalid 'self' in function '") + form.operation + "'");
        lua_pushnil(state);
        lua_replace(state, first + i);  // A detached handle is reported as the nil that it amounts to.
        RaiseArgumentError(state, member, {first + i, false, form.parameters[i].type});
    }
}

void PushAbsentArguments(lua_State* state, const LuaForm& form) {
    if (form.defaults.empty())
        return;
    luaL_checkstack(state, int(form.defaults.size()) + LUA_MINSTACK, nullptr);
    for (const LuaDefault& value : std::span(form.defaults).subspan(lua_gettop(state) - RequiredCount(form))) {
        if (value.kind == LuaKind::Boolean)
            lua_pushboolean(state, value.number != 0);
        else if (value.kind == LuaKind::Number)
            lua_pushnumber(state, value.number);
        else
            lua_pushstring(state, value.text);  // nil for null
    }
}

int Invoke(lua_State* state, const LuaForm& form) {
    try {
        return form.invoke(state, form);
    } catch (const std::exception& failure) {
        // A script can ask for more memory than there is.
        return luaL_error(state, "%s", failure.what());
    }
}

/// Checks the object of a field, or drops the class table of a class field. Returns how many arguments that leaves.
int TakeFieldOwner(lua_State* state, const LuaMember& member, const LuaForm& form) {
    if (member.role == LuaRole::ClassField) {
        if (lua_gettop(state) > 0)
            lua_remove(state, 1);
        return 0;
    }
    tolua_Error ignored;
    if (!Accepts(state, 1, form.parameters[0], &ignored) || !LuaObjectAt(state, 1))
        Raise(state, std::string("invalid 'self' in accessing variable '") + form.operation + "'");
    return 1;
}

}  // namespace

int LuaDispatchCall(lua_State* state) {
    const LuaMember& member = CalledMember(state);
    const bool onClass = member.role == LuaRole::ClassFunction;
    const int first = onClass ? 2 : 1;

    tolua_Error error{};
    if (onClass && !tolua_isusertable(state, 1, member.type, false, &error))
        RaiseArgumentError(state, member, error);
    for (const LuaForm& form : member.forms) {
        if (!Matches(state, first, form, &error))
            continue;
        RefuseMissingObjects(state, first, member, form);
        if (onClass)
            lua_remove(state, 1);
        PushAbsentArguments(state, form);
        return Invoke(state, form);
    }
    RaiseArgumentError(state, member, error);
}

int LuaDispatchGet(lua_State* state) {
    const LuaMember& member = CalledMember(state);
    const LuaForm& getter = member.forms[0];
    lua_settop(state, TakeFieldOwner(state, member, getter));
    return Invoke(state, getter);
}

int LuaDispatchSet(lua_State* state) {
    const LuaMember& member = CalledMember(state);
    const LuaForm& setter = member.forms[1];
    const int value = TakeFieldOwner(state, member, setter) + 1;
    const LuaSlot& slot = setter.parameters.back();
    tolua_Error error{value, false, slot.type};
    if (!Accepts(state, value, slot, &error) || IsMissingObject(state, value, slot))
        Raise(state, "#vinvalid type in variable assignment.", &error);
    lua_settop(state, value);
    Invoke(state, setter);
    return 0;
}
