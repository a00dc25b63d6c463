#pragma once

#include <tolua.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>

#include "script/binder/lua_handles.h"
#include "script/binder/lua_member.h"

// How the C++ type of a parameter or result decides what a script passes and gets.
//
//   int, enum, float, bool   a number (truncated for integers) or a boolean
//   const char*              a text; nil arrives as ""
//   X, X&, X*, const X&      an object; nil is an error, unless the parameter has a default
//   int&, float*, X*&, X**   in-out: the value after the call is a further result
//   void*                    the address of any userdata
//   lua_State*               only as the last parameter; the script passes nothing
//
// A result that is a pointer or reference is borrowed; an object returned by value is a copy that Lua collects; a
// std::string is a text; a std::tuple is several results. The types below cover the rest.

/// An object or text (`LuaNullable<const char>`) for which nil has a meaning.
template <class T>
struct LuaNullable {
    T* value;
    operator T*() const { return value; }
};

/// An object that the callee takes over. The collector gives up any claim to it.
template <class T>
struct LuaGiven {
    T* value;
    operator T*() const { return value; }
};

/// Any Lua value, or any table, left on the stack.
struct LuaAnyValue {
    int index;
};
struct LuaTableValue {
    int index;
};

/// A result just made, which belongs to the script and is not collected.
template <class T>
struct LuaCreated {
    T* value;
};

/// A result that lies inside the object of the method: it keeps that alive, and scripts cannot delete it.
template <class T>
struct LuaPart {
    T* value;
};

/// The callee has pushed this many results itself.
struct LuaPushed {
    int count;
};

template <class T>
concept LuaScalar = (std::is_arithmetic_v<T> || std::is_enum_v<T>)&&!std::is_const_v<T> && !std::is_same_v<T, char>;

template <class T>
concept LuaObject = std::is_class_v<T>;

template <class T>
inline constexpr LuaKind kLuaScalarKind = std::is_same_v<T, bool>       ? LuaKind::Boolean
                                          : std::is_floating_point_v<T> ? LuaKind::Number
                                                                        : LuaKind::Integer;

/// Truncates toward zero, saturating at the limits; 0 for NaN.
constexpr std::int64_t LuaTruncate(double value, std::int64_t low, std::int64_t high) {
    return value >= double(high) ? high : value > double(low) ? std::int64_t(value) : value < 0 ? low : 0;
}

template <LuaScalar T>
T LuaScalarAt(lua_State* state, int index) {
    if constexpr (std::is_same_v<T, bool>)
        return lua_toboolean(state, index);
    else if constexpr (std::is_floating_point_v<T>)
        return T(lua_tonumber(state, index));
    else if constexpr (std::is_unsigned_v<T>)  // Keeps the low bits.
        return T(LuaTruncate(lua_tonumber(state, index), INT64_MIN, INT64_MAX));
    else
        return T(LuaTruncate(lua_tonumber(state, index), INT32_MIN, INT32_MAX));
}

template <LuaScalar T>
void LuaPushScalar(lua_State* state, T value) {
    if constexpr (std::is_same_v<T, bool>)
        lua_pushboolean(state, value);
    else
        lua_pushnumber(state, lua_Number(value));
}

/// Holds one argument during a call: `kSlot` describes it, `Pass` gives it to the callee, and an in-out one has
/// `PushBack`.
template <class T>
struct LuaArgument;

template <LuaScalar T>
struct LuaArgument<T> {
    static constexpr LuaSlot kSlot{kLuaScalarKind<T>};
    LuaArgument(lua_State* state, int index) : value(LuaScalarAt<T>(state, index)) {}
    T& Pass() { return value; }
    T value;
};

template <LuaScalar T>
struct LuaArgument<const T&> : LuaArgument<T> {
    using LuaArgument<T>::LuaArgument;
};

template <LuaScalar T>
struct LuaArgument<T&> : LuaArgument<T> {
    static constexpr LuaSlot kSlot{.kind = kLuaScalarKind<T>, .isInOut = true};
    using LuaArgument<T>::LuaArgument;
    void PushBack(lua_State* state) { LuaPushScalar(state, this->value); }
};

template <LuaScalar T>
struct LuaArgument<T*> : LuaArgument<T&> {
    using LuaArgument<T&>::LuaArgument;
    T* Pass() { return &this->value; }
};

template <>
struct LuaArgument<const char*> {
    static constexpr LuaSlot kSlot{LuaKind::Text};
    LuaArgument(lua_State* state, int index) : value(lua_tostring(state, index)) {}
    const char* Pass() { return value ? value : ""; }
    const char* value;
};

template <>
struct LuaArgument<LuaNullable<const char>> : LuaArgument<const char*> {
    using LuaArgument<const char*>::LuaArgument;
    LuaNullable<const char> Pass() { return {value}; }
};

template <LuaObject T>
struct LuaArgument<T*> {
    static constexpr LuaSlot kSlot{LuaKind::Object, LuaTypeName<T>()};
    LuaArgument(lua_State* state, int index) : value(static_cast<T*>(LuaObjectAt(state, index))) {}
    T*& Pass() { return value; }
    T* value;
};

template <LuaObject T>
struct LuaArgument<T&> : LuaArgument<T*> {
    using LuaArgument<T*>::LuaArgument;
    T& Pass() { return *this->value; }
};

template <LuaObject T>
struct LuaArgument<T> : LuaArgument<T&> {
    using LuaArgument<T&>::LuaArgument;
};

template <LuaObject T>
struct LuaArgument<LuaNullable<T>> : LuaArgument<T*> {
    static constexpr LuaSlot kSlot{.kind = LuaKind::Object, .type = LuaTypeName<T>(), .acceptsNull = true};
    using LuaArgument<T*>::LuaArgument;
    LuaNullable<T> Pass() { return {this->value}; }
};

template <LuaObject T>
struct LuaArgument<LuaGiven<T>> : LuaArgument<T*> {
    LuaArgument(lua_State* state, int index) : LuaArgument<T*>(state, index) {
        if (this->value)
            LuaDisown(state, index);
    }
    LuaGiven<T> Pass() { return {this->value}; }
};

template <LuaObject T>
struct LuaArgument<T*&> : LuaArgument<T*> {
    static constexpr LuaSlot kSlot{LuaKind::Object, LuaTypeName<T>(), true, true};
    using LuaArgument<T*>::LuaArgument;
    void PushBack(lua_State* state) { LuaPushBorrowed(state, this->value); }
};

template <LuaObject T>
struct LuaArgument<T**> : LuaArgument<T*&> {
    using LuaArgument<T*&>::LuaArgument;
    T** Pass() { return &this->value; }
};

template <>
struct LuaArgument<void*> {
    static constexpr LuaSlot kSlot{LuaKind::Address};
    LuaArgument(lua_State* state, int index) : value(lua_touserdata(state, index)) {}
    void* Pass() { return value; }
    void* value;
};

template <class Reference, LuaKind kKind>
struct LuaStackArgument {
    static constexpr LuaSlot kSlot{kKind};
    LuaStackArgument(lua_State*, int index) : value{index} {}
    Reference Pass() { return value; }
    Reference value;
};

template <>
struct LuaArgument<LuaAnyValue> : LuaStackArgument<LuaAnyValue, LuaKind::Anything> {
    using LuaStackArgument::LuaStackArgument;
};

template <>
struct LuaArgument<LuaTableValue> : LuaStackArgument<LuaTableValue, LuaKind::Table> {
    using LuaStackArgument::LuaStackArgument;
};

template <>
struct LuaArgument<lua_State*> {
    static constexpr LuaSlot kSlot{};
    LuaArgument(lua_State* state, int) : value(state) {}
    lua_State* Pass() { return value; }
    lua_State* value;
};

/// Pushes one result: `kSlot` describes it, and `Push` does it.
template <class T>
struct LuaResult;

template <LuaScalar T>
struct LuaResult<T> {
    static constexpr LuaSlot kSlot{kLuaScalarKind<T>};
    static void Push(lua_State* state, T value) { LuaPushScalar(state, value); }
};

template <LuaScalar T>
struct LuaResult<const T&> : LuaResult<T> {};

template <>
struct LuaResult<const char*> {
    static constexpr LuaSlot kSlot{LuaKind::Text};
    static void Push(lua_State* state, const char* text) { lua_pushstring(state, text); }
};

template <>
struct LuaResult<std::string> {
    static constexpr LuaSlot kSlot{LuaKind::Text};
    static void Push(lua_State* state, const std::string& text) { lua_pushlstring(state, text.data(), text.size()); }
};

template <>
struct LuaResult<const std::string&> : LuaResult<std::string> {};

template <LuaObject T>
struct LuaResult<T*> {
    static constexpr LuaSlot kSlot{LuaKind::Object, LuaTypeName<T>()};
    static void Push(lua_State* state, T* object) { LuaPushBorrowed(state, object); }
};

template <LuaObject T>
struct LuaResult<T&> : LuaResult<T*> {
    static void Push(lua_State* state, T& object) { LuaPushBorrowed(state, &object); }
};

template <LuaObject T>
struct LuaResult<T> : LuaResult<T*> {
    static void Push(lua_State* state, const T& object) {
        LuaPushNew(state, new T(object), LuaTypeName<T>(), LuaDelete<T>);
    }
};

template <LuaObject T>
struct LuaResult<LuaCreated<T>> : LuaResult<T*> {
    static void Push(lua_State* state, LuaCreated<T> created) {
        LuaPushNew(state, created.value, LuaTypeName<T>(), nullptr);
    }
};

template <LuaObject T>
struct LuaResult<LuaPart<T>> : LuaResult<T*> {
    static void Push(lua_State* state, LuaPart<T> part) {
        LuaPushBorrowed(state, part.value);
        if (part.value)
            LuaMarkAsPart(state, -1, 1);
    }
};

template <>
struct LuaResult<void*> {
    static constexpr LuaSlot kSlot{LuaKind::Address};
    static void Push(lua_State* state, void* address) { tolua_pushuserdata(state, address); }
};

/// Pushes whatever a callee returns, and counts it.
template <class T>
struct LuaResults {
    static constexpr std::array kSlots{LuaResult<T>::kSlot};
    static int Push(lua_State* state, T&& value) {
        LuaResult<T>::Push(state, value);
        return 1;
    }
};

template <>
struct LuaResults<void> {
    static constexpr std::array<LuaSlot, 0> kSlots{};
};

template <>
struct LuaResults<LuaPushed> {
    static constexpr std::array kSlots{LuaSlot{LuaKind::Anything}};
    static int Push(lua_State*, LuaPushed pushed) { return pushed.count; }
};

template <class... T>
struct LuaResults<std::tuple<T...>> {
    static constexpr std::array kSlots{LuaResult<T>::kSlot...};
    static int Push(lua_State* state, const std::tuple<T...>& values) {
        std::apply([state](const auto&... value) { (LuaResult<T>::Push(state, value), ...); }, values);
        return sizeof...(T);
    }
};
