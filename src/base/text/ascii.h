#pragma once

#include <algorithm>
#include <string_view>

// Character classes that, unlike those of <cctype>, ignore the locale and accept any byte.

constexpr bool IsAsciiSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool IsAsciiDigit(int c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsAsciiUpper(int c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool IsAsciiLower(int c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool IsAsciiAlnum(int c) {
    return IsAsciiDigit(c) || IsAsciiUpper(c) || IsAsciiLower(c);
}
constexpr char ToAsciiLower(char c) {
    return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char ToAsciiUpper(char c) {
    return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return ToAsciiLower(x) == ToAsciiLower(y); });
}

constexpr std::string_view TrimAsciiSpace(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}
