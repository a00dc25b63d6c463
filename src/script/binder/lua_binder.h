#pragma once

#include <bit>

#include "script/binder/lua_forms.h"
#include "script/binder/lua_scope.h"

// One line for each member:
//
//   LuaModule qk(LuaModule(state), "QK");
//   LuaClass<QK_Point>(qk, "Point")
//       .Constructible()
//       .Method("Set", Pick<void(int, int)>(&QK_Point::Set))
//       .Method("Length", [](const QK_Point& self, float scale) { ... }, {1.0})
//       .Field("x", &QK_Point::x);
//
// The C++ signature decides what Lua passes and gets; see lua_conversions.h.

/// A table of classes, functions and constants.
class LuaModule : public LuaScope {
public:
    /// The global table.
    explicit LuaModule(lua_State* state) : LuaScope(state) {}
    LuaModule(const LuaModule& parent, const char* name) : LuaScope(parent, name) {}

    template <class Callable>
    LuaModule& Function(const char* name, Callable callable, LuaDefaults defaults = {}) {
        AddFunction(LuaRole::Function, name, LuaFormOf<void>(callable), defaults);
        return *this;
    }

    template <LuaScalar Number>
    LuaModule& Constant(const char* name, Number value) {
        AddConstant(name, double(value));
        return *this;
    }
};

/// The Lua class of `T`, derived from that of `Base`.
template <class T, class Base = void>
class LuaClass : public LuaScope {
public:
    LuaClass(const LuaModule& module, const char* name) : LuaScope(module, name, LuaTypeName<T>(), BaseName()) {
        if constexpr (!std::is_void_v<Base>)
            Require(BaseComesFirst<Base>(), "", "a bound base class is the first base");
    }

    /// "new" and "new_local" with the default constructor, "delete" and a collector. Forms of "new" with arguments
    /// come before it.
    LuaClass& Constructible() { return New().NewLocal().Deletable().Collectable(); }

    template <class... Parameters>
    LuaClass& New(LuaDefaults defaults = {}) {
        return ClassFunction("new", Create<Parameters...>, defaults);
    }

    LuaClass& NewLocal() { return ClassFunction("new_local", Create<>); }
    LuaClass& Deletable() { return Method("delete", Delete); }

    /// Lets `tolua.takeownership` hand objects of this class to the collector.
    LuaClass& Collectable() {
        LuaDeclareType(State(), LuaTypeName<T>(), LuaDelete<T>);
        return *this;
    }

    /// A member function, or a function or lambda whose first parameter is the object. Operators are the methods
    /// ".add", ".sub", ".mul", ".div", ".eq", ".lt" and ".le".
    template <class Callable>
    LuaClass& Method(LuaName name, Callable callable, LuaDefaults defaults = {}) {
        AddFunction(LuaRole::Method, name, LuaFormOf<T>(callable), defaults);
        return *this;
    }

    /// Called with a colon on the class table.
    template <class Callable>
    LuaClass& ClassFunction(const char* name, Callable callable, LuaDefaults defaults = {}) {
        AddFunction(LuaRole::ClassFunction, name, LuaFormOf<void>(callable), defaults);
        return *this;
    }

    template <class Value, class Owner>
    LuaClass& Field(LuaName name, Value Owner::*field) {
        return BindField<Value>(name, field, LuaFieldForms<T, Value>::Setter(field));
    }

    template <class Value, class Owner>
    LuaClass& ReadOnlyField(const char* name, Value Owner::*field) {
        return BindField<Value>(name, field, {});
    }

    /// A field that functions read and write.
    template <class Getter, class Setter>
    LuaClass& Property(const char* name, Getter getter, Setter setter) {
        AddField(LuaRole::Field, name, LuaFormOf<T>(getter), LuaFormOf<T>(setter));
        return *this;
    }

    template <class Getter>
    LuaClass& Property(const char* name, Getter getter) {
        AddField(LuaRole::Field, name, LuaFormOf<T>(getter), {});
        return *this;
    }

    /// A variable reached through the class table; read-only when it is const.
    template <class Value>
    LuaClass& ClassField(const char* name, Value* variable) {
        using Forms = LuaVariableForms<Value>;
        if constexpr (std::is_const_v<Value>)
            AddField(LuaRole::ClassField, name, Forms::Getter(variable), {});
        else
            AddField(LuaRole::ClassField, name, Forms::Getter(variable), Forms::Setter(variable));
        return *this;
    }

    template <class Getter, class Setter>
    LuaClass& ClassProperty(const char* name, Getter getter, Setter setter) {
        AddField(LuaRole::ClassField, name, LuaFormOf<void>(getter), LuaFormOf<void>(setter));
        return *this;
    }

private:
    static constexpr const char* BaseName() {
        if constexpr (std::is_void_v<Base>)
            return nullptr;
        else
            return LuaTypeName<Base>();
    }

    /// In our ABI a pointer to a data member is its offset, and converting it to a derived class adds the base's.
    template <class First>
    static bool BaseComesFirst() {
        const std::ptrdiff_t zero = 0;
        const char T::*inDerived = std::bit_cast<char First::*>(zero);
        return std::bit_cast<std::ptrdiff_t>(inDerived) == 0;
    }

    template <class Value>
    LuaClass& BindField(LuaName name, Value T::*field, LuaForm setter) {
        // Handles are cached by address, so such a member's handle would be its owner's, with another class.
        Require(!LuaObject<Value> || std::bit_cast<std::ptrdiff_t>(field) != 0, name.lua,
                "no bound object is at offset 0");
        AddField(LuaRole::Field, name, LuaFieldForms<T, Value>::Getter(field), std::move(setter));
        return *this;
    }

    template <class... Parameters>
    static LuaCreated<T> Create(Parameters... arguments) {
        return {new T(arguments...)};
    }

    static void Delete(T* object, lua_State* state) {
        if (LuaIsPart(state, 1))
            luaL_error(state, "invalid 'self' in function 'delete'");
        LuaDetach(state, object);
        delete object;
    }
};
