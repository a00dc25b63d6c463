#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <vector>

struct lua_State;

// What the binder knows of a bound member. Checks, defaults and errors work from these records in ordinary code;
// only the conversion of arguments and the call itself are templates.

enum class LuaKind { Nothing, Integer, Number, Boolean, Text, Object, Address, Table, Anything };

/// One parameter or result.
struct LuaSlot {
    LuaKind kind = LuaKind::Nothing;
    const char* type = nullptr;  ///< Of an object.
    bool acceptsNull = false;    ///< nil means "no object" here and is no error.
    bool isInOut = false;        ///< Its value after the call is a further result.
};

/// The value that an absent argument takes.
struct LuaDefault {
    LuaDefault(std::nullptr_t) {}
    LuaDefault(bool value) : kind(LuaKind::Boolean), number(value) {}
    LuaDefault(int value) : kind(LuaKind::Number), number(value) {}
    LuaDefault(double value) : kind(LuaKind::Number), number(value) {}
    LuaDefault(const char* value) : kind(LuaKind::Text), text(value) {}

    LuaKind kind = LuaKind::Nothing;
    double number = 0;
    const char* text = nullptr;
};

/// One overload: a signature and the C++ that it reaches.
struct LuaForm {
    /// Converts the checked arguments, which start at index 1, makes the call and pushes the results.
    using Invoker = int (*)(lua_State* state, const LuaForm& form);

    /// Keeps a pointer to a function or member, for the invoker that knows its type.
    template <class Pointer>
    void SetTarget(Pointer pointer) {
        static_assert(sizeof pointer <= sizeof target);
        std::memcpy(target, &pointer, sizeof pointer);
    }

    template <class Pointer>
    Pointer Target() const {
        Pointer pointer;
        std::memcpy(&pointer, target, sizeof pointer);
        return pointer;
    }

    std::span<const LuaSlot> parameters;  ///< A method's self comes first.
    std::span<const LuaSlot> results;     ///< Without the in-out parameters.
    std::vector<LuaDefault> defaults;     ///< Of the last parameters.
    Invoker invoke = nullptr;
    const char* operation = nullptr;  ///< The name in the error for a null self.
    alignas(void*) char target[2 * sizeof(void*)] = {};
};

enum class LuaRole {
    Module,
    Class,
    Constant,
    Function,       ///< Module.Name(...)
    ClassFunction,  ///< Class:Name(...)
    Method,         ///< object:Name(...)
    Field,          ///< object.name; its forms are the getter and, unless it is read-only, the setter.
    ClassField,     ///< Class.name; forms as for a field.
};

/// An entry of a module or class.
struct LuaMember {
    LuaRole role = LuaRole::Constant;
    std::string scope;  ///< "QK.Point"; empty for the global table.
    std::string name;
    const char* type = nullptr;  ///< The type name of a class, or of the class that the member belongs to.
    const char* base = nullptr;  ///< Of a class; null for none.
    double value = 0;            ///< Of a constant.
    std::vector<LuaForm> forms;  ///< In the order in which they are tried.
};

/// Everything bound in the state, in the order of registration.
std::vector<const LuaMember*> LuaCatalog(lua_State* state);

/// Adds a record that lives as long as the state.
LuaMember& LuaAddToCatalog(lua_State* state, LuaMember member);
