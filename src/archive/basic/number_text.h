#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <type_traits>

namespace basic {

/// The value of a digit character: '0' to '?' give 0 to 15, and so do 'A' to 'F' and 'a' to 'f'; -1 otherwise.
constexpr int from_digit(char c) {
    if (c >= '0' && c <= '?')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

/// The digits of `value` in `base` (2 to 16, lower-case letters), most significant first, after `fill` characters
/// up to `width`; a negative value's '-' comes before the fill and counts in the width. 0 has no digit of its own.
template <class T>
std::string write(T value, int base = 10, int width = 1, char fill = ' ') {
    assert(base >= 2 && base <= 16);
    assert(width >= 1);
    static constexpr char kDigits[] = "0123456789abcdef";
    bool const negative = std::is_signed_v<T> && value < 0;
    // The magnitude, also of the most negative value.
    auto magnitude = static_cast<uint64_t>(value);
    if (negative)
        magnitude = ~magnitude + 1;
    std::string digits;
    for (; magnitude != 0; magnitude /= uint64_t(base))
        digits.insert(digits.begin(), kDigits[magnitude % uint64_t(base)]);
    size_t const used = digits.size() + (negative ? 1 : 0);
    std::string text = negative ? "-" : "";
    if (used < size_t(width))
        text.append(size_t(width) - used, fill);
    return text + digits;
}

/// Reads the leading digits of `text` in `base` (no sign, no blanks); digits not below the base still count.
template <class T>
T read(const std::string& text, int base = 10);

template <>
inline int read<int>(const std::string& text, int base) {
    assert(base >= 2 && base <= 16);
    uint32_t result = 0;  // 32-bit arithmetic that wraps
    for (char c : text) {
        int const digit = from_digit(c);
        if (digit < 0)
            break;
        result = result * uint32_t(base) + uint32_t(digit);
    }
    return int(result);
}

}  // namespace basic
