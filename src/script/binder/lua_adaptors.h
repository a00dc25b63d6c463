#pragma once

#include "script/binder/lua_conversions.h"

// Member functions whose Lua signature differs from their own in a regular way.

template <class T>
struct LuaOrNil {
    using Type = T;
};

template <LuaObject T>
struct LuaOrNil<T*> {
    using Type = LuaNullable<T>;
};

template <auto kMethod, class Self, class Result, class... Parameters>
struct LuaAdapted {
    static Result AcceptingNil(Self& self, typename LuaOrNil<Parameters>::Type... arguments) {
        return (self.*kMethod)(arguments...);
    }

    static void WithoutResult(Self& self, Parameters... arguments) { (self.*kMethod)(arguments...); }

    static LuaPart<std::remove_pointer_t<Result>> GivingPart(Self& self, Parameters... arguments) {
        return {(self.*kMethod)(arguments...)};
    }
};

template <auto kMethod, class Owner, class Result, class... Parameters>
LuaAdapted<kMethod, Owner, Result, Parameters...> LuaAdapt(Result (Owner::*)(Parameters...));

template <auto kMethod, class Owner, class Result, class... Parameters>
LuaAdapted<kMethod, const Owner, Result, Parameters...> LuaAdapt(Result (Owner::*)(Parameters...) const);

/// The method, with nil reaching each of its pointers to objects as null.
template <auto kMethod>
inline constexpr auto kAcceptingNil = &decltype(LuaAdapt<kMethod>(kMethod))::AcceptingNil;

/// The method, with its result kept from the script.
template <auto kMethod>
inline constexpr auto kWithoutResult = &decltype(LuaAdapt<kMethod>(kMethod))::WithoutResult;

/// The method, whose result points into its object: see `LuaPart`.
template <auto kMethod>
inline constexpr auto kGivingPart = &decltype(LuaAdapt<kMethod>(kMethod))::GivingPart;

/// A number that scripts can only copy from one record to another. Its type needs a `LUA_TYPE_NAME`.
template <class T>
struct LuaOpaque {
    T value;
};

template <class T, class Owner>
auto AsOpaque(T Owner::*field) {
    return reinterpret_cast<LuaOpaque<T> Owner::*>(field);
}
