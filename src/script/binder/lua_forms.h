#pragma once

#include <utility>

#include "script/binder/lua_conversions.h"

// Turns pointers to functions and members into `LuaForm`s. Code is generated for each signature, not each function.

template <class Target, class Result, class... Parameters>
class LuaSignature {
public:
    static LuaForm Form(Target target) {
        LuaForm form;
        form.parameters = std::span(kParameters).first(kCount - (0 + ... + std::is_same_v<Parameters, lua_State*>));
        form.results = LuaResults<Result>::kSlots;
        form.invoke = [](lua_State* state, const LuaForm& called) {
            return Invoke(state, called.Target<Target>(), std::make_integer_sequence<int, kCount>());
        };
        form.SetTarget(target);
        return form;
    }

private:
    static constexpr int kCount = sizeof...(Parameters);
    static constexpr std::array<LuaSlot, kCount> kParameters{LuaArgument<Parameters>::kSlot...};

    template <int... kIndex>
    static int Invoke(lua_State* state, Target target, std::integer_sequence<int, kIndex...>) {
        return CallAndPush(state, target, LuaArgument<Parameters>(state, kIndex + 1)...);
    }

    static int CallAndPush([[maybe_unused]] lua_State* state, Target target, LuaArgument<Parameters>... arguments) {
        int count = 0;
        if constexpr (std::is_void_v<Result>)
            Call(target, arguments.Pass()...);
        else
            count = LuaResults<Result>::Push(state, Call(target, arguments.Pass()...));
        ((count += PushBack(state, arguments)), ...);
        return count;
    }

    template <class... Values>
    static Result Call(Result (*function)(Parameters...), Values&&... values) {
        return function(values...);
    }

    template <class Method, class Self, class... Values>
    static Result Call(Method Self::*method, std::type_identity_t<const Self&> self, Values&&... values) {
        return (const_cast<Self&>(self).*method)(values...);
    }

    template <class Argument>
    static int PushBack([[maybe_unused]] lua_State* state, [[maybe_unused]] Argument& argument) {
        if constexpr (Argument::kSlot.isInOut)
            argument.PushBack(state);
        return Argument::kSlot.isInOut;
    }
};

/// A function. As a method of the class `Self`, its first parameter is the object.
template <class Self, class Result, class... Parameters>
LuaForm LuaFormOf(Result (*function)(Parameters...)) {
    return LuaSignature<Result (*)(Parameters...), Result, Parameters...>::Form(function);
}

/// A lambda without captures.
template <class Self, LuaObject Lambda>
LuaForm LuaFormOf(Lambda lambda) {
    return LuaFormOf<Self>(+lambda);
}

/// A member function of `Self` or of a base of it.
template <class Self, class Result, class Owner, class... Parameters>
LuaForm LuaFormOf(Result (Owner::*method)(Parameters...)) {
    return LuaSignature<Result (Self::*)(Parameters...), Result, Self&, Parameters...>::Form(method);
}

template <class Self, class Result, class Owner, class... Parameters>
LuaForm LuaFormOf(Result (Owner::*method)(Parameters...) const) {
    return LuaSignature<Result (Self::*)(Parameters...) const, Result, const Self&, Parameters...>::Form(method);
}

/// Chooses one of several overloads: `Pick<void(int, int)>(&QK_Point::Set)`, `Pick<float() const>(...)`.
template <class Signature, class Owner>
constexpr auto Pick(Signature Owner::*method) {
    return method;
}

template <class Signature>
constexpr auto Pick(Signature* function) {
    return function;
}

/// The getter and setter of a data member. An object inside `Self` is read as a reference into it.
template <class Self, class Value>
class LuaFieldForms {
public:
    static LuaForm Getter(Value Self::*field) {
        static constexpr LuaSlot kSelf[] = {LuaArgument<const Self&>::kSlot};
        return Form(kSelf, LuaResults<Read>::kSlots, Get, field);
    }

    static LuaForm Setter(Value Self::*field) {
        static constexpr LuaSlot kSelfAndValue[] = {LuaArgument<Self&>::kSlot, LuaArgument<Written>::kSlot};
        return Form(kSelfAndValue, {}, Set, field);
    }

private:
    using Read = std::conditional_t<LuaObject<Value>, Value&, std::remove_const_t<Value>>;
    using Written = std::conditional_t<std::is_pointer_v<Value> && LuaObject<std::remove_pointer_t<Value>>,
                                       LuaNullable<std::remove_pointer_t<Value>>, Value>;

    static LuaForm Form(std::span<const LuaSlot> parameters, std::span<const LuaSlot> results, LuaForm::Invoker invoke,
                        Value Self::*field) {
        LuaForm form{parameters, results, {}, invoke};
        form.SetTarget(field);
        return form;
    }

    static Value& FieldOfSelf(lua_State* state, const LuaForm& form) {
        return static_cast<Self*>(LuaObjectAt(state, 1))->*form.Target<Value Self::*>();
    }

    static int Get(lua_State* state, const LuaForm& form) {
        LuaResult<Read>::Push(state, FieldOfSelf(state, form));
        if constexpr (LuaObject<Value>)
            LuaMarkAsPart(state, -1, 1);
        return 1;
    }

    static int Set(lua_State* state, const LuaForm& form) {
        static_assert(!std::is_same_v<Value, const char*>, "Lua's text would dangle: bind a Property that copies it");
        FieldOfSelf(state, form) = LuaArgument<Written>(state, 2).Pass();
        return 0;
    }
};

/// The getter and setter of a variable that lives as long as the program.
template <class Value>
struct LuaVariableForms {
    using Read = std::conditional_t<LuaObject<Value>, Value&, std::remove_const_t<Value>>;

    static LuaForm Getter(Value* variable) {
        LuaForm form{{}, LuaResults<Read>::kSlots, {}, [](lua_State* state, const LuaForm& called) {
                         LuaResult<Read>::Push(state, *called.Target<Value*>());
                         return 1;
                     }};
        form.SetTarget(variable);
        return form;
    }

    static LuaForm Setter(Value* variable) {
        static constexpr LuaSlot kValue[] = {LuaArgument<Value>::kSlot};
        LuaForm form{kValue, {}, {}, [](lua_State* state, const LuaForm& called) {
                         *called.Target<Value*>() = LuaArgument<Value>(state, 1).Pass();
                         return 0;
                     }};
        form.SetTarget(variable);
        return form;
    }
};
