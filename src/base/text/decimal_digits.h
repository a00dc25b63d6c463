#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/text/ascii.h"

// Runs of decimal digits taken eight bytes at a time, as the readers of numbers take the digits of a document's values:
// each of those has one to eight, which a byte at a time cost a comparison, a branch and a multiplication each.

namespace decimal_digits_detail {

inline constexpr std::uint64_t kEach = 0x0101010101010101;

/// How many of the eight bytes, in the text's order, are digits before the first that is not: 0 to 8. Exact for every
/// byte value: no sum carries from one byte into the next.
[[gnu::always_inline]] inline int LeadingDigits(std::uint64_t bytes) {
    constexpr std::uint64_t kLow7 = kEach * 0x7F;
    constexpr std::uint64_t kTop = kEach * 0x80;
    const std::uint64_t fromZero = bytes ^ (kEach * '0');  // A digit's value, 0 to 9.
    const std::uint64_t others = (((fromZero & kLow7) + kEach * (0x80 - 10)) | fromZero) & kTop;  // 10 and above.
    return others == 0 ? 8 : std::countr_zero(others) / 8;
}

/// The number that the first `count` (1 to 8) digits of the eight bytes spell, the first the most significant.
[[gnu::always_inline]] inline std::uint32_t DigitsValue(std::uint64_t bytes, int count) {
    // The digits move to the top, behind zeros that add nothing, and pairs, fours and eights of them are summed
    // in place; no sum outgrows its lane.
    bytes = (bytes & (kEach * 0x0F)) << (8 * (8 - count));
    bytes = (bytes * 10 + (bytes >> 8)) & 0x00FF00FF00FF00FF;
    bytes = (bytes * 100 + (bytes >> 16)) & 0x0000FFFF0000FFFF;
    return static_cast<std::uint32_t>((bytes * 10000 + (bytes >> 32)) & 0xFFFFFFFF);
}

inline constexpr std::uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

}  // namespace decimal_digits_detail

/// Takes the digits from `at` on, up to `end` and at most `maxDigits` of them, into `value` as its next decimal places,
/// and gives where they end; `value` must have room for them. What a loop over the bytes gives: a run of up to seven
/// digits, with room for eight bytes, in one step.
template <class Number>
[[gnu::always_inline]] inline const char* TakeDecimalDigits(const char* at, const char* end, int maxDigits,
                                                            Number* value) {
    namespace detail = decimal_digits_detail;
    constexpr int kBlock = sizeof(std::uint64_t);
    if (std::endian::native == std::endian::little && end - at >= kBlock && maxDigits >= kBlock) {
        std::uint64_t bytes;
        std::memcpy(&bytes, at, kBlock);
        const int count = detail::LeadingDigits(bytes);
        if (count < kBlock) {
            if (count != 0)
                *value = *value * static_cast<Number>(detail::kPowersOfTen[count]) +
                         static_cast<Number>(detail::DigitsValue(bytes, count));
            return at + count;
        }
    }
    const char* const limit = at + std::min<std::ptrdiff_t>(maxDigits, end - at);
    for (; at != limit && IsAsciiDigit(*at); ++at)
        *value = *value * 10 + static_cast<Number>(*at - '0');
    return at;
}
