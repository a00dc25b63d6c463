#pragma once

#include <array>
#include <string_view>
#include <type_traits>

/// The name by which Lua knows a C++ type. It is the type's own unless `LUA_TYPE_NAME` gives another.
template <class T>
constexpr std::string_view LuaSpelling() {
    constexpr std::string_view signature = __PRETTY_FUNCTION__;
    constexpr std::size_t start = signature.find("T = ") + 4;
    constexpr std::string_view name = signature.substr(start, signature.find_first_of(";]", start) - start);
    static_assert(name.find('<') == std::string_view::npos, "an instance of a template needs LUA_TYPE_NAME");
    return name;
}

/// Must be seen before any binding that mentions the type.
#define LUA_TYPE_NAME(Type, name)                    \
    template <>                                      \
    constexpr std::string_view LuaSpelling<Type>() { \
        return name;                                 \
    }

template <class T>
inline constexpr auto kLuaReadOnlyName = [] {
    constexpr std::string_view prefix = "const ";
    constexpr std::string_view name = LuaSpelling<T>();
    std::array<char, prefix.size() + name.size() + 1> text{};
    name.copy(text.data() + prefix.copy(text.data(), prefix.size()), name.size());
    return text;
}();

/// "QK_Point" for `QK_Point`, and "const QK_Point" for its read-only form.
template <class T>
constexpr const char* LuaTypeName() {
    return kLuaReadOnlyName<std::remove_const_t<T>>.data() + (std::is_const_v<T> ? 0 : sizeof "const");
}
