#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Character classes that, unlike those of <cctype>, ignore the locale and accept any byte.

constexpr bool IsAsciiSpace(int c) {
    // One look at a mask: the two comparisons of ' ' and of '\t' to '\r' would each be a branch, which the spaces and
    // the line feeds of a document, in turn, would defeat.
    constexpr std::uint64_t kSpaces = std::uint64_t{1} << ' ' | std::uint64_t{0x1F} << '\t';
    return static_cast<unsigned>(c) <= ' ' && ((kSpaces >> c) & 1) != 0;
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

namespace ascii_detail {

/// The top bit of each of the eight bytes that is white space, the others clear. Exact for every byte: no sum carries
/// from one byte into the next.
constexpr std::uint64_t SpaceBytes(std::uint64_t bytes) {
    constexpr std::uint64_t kEach = 0x0101010101010101;
    constexpr std::uint64_t kLow7 = kEach * 0x7F;
    constexpr std::uint64_t kTop = kEach * 0x80;
    const std::uint64_t low = bytes & kLow7;
    const std::uint64_t fromBlank = bytes ^ (kEach * ' ');
    const std::uint64_t blank = ~(((fromBlank & kLow7) + kLow7) | fromBlank | kLow7);
    const std::uint64_t atLeastTab = low + kEach * (0x80 - '\t');
    const std::uint64_t pastReturn = low + kEach * (0x80 - '\r' - 1);
    const std::uint64_t control = atLeastTab & ~pastReturn & ~bytes;
    return (blank | control) & kTop;
}

#ifdef __SSE2__
/// Each of sixteen bytes all ones where it is white space. A byte is white space where it is a blank, or where it lies
/// from '\t' to '\r': its distance from '\t' is then its distance clamped to that range.
[[gnu::always_inline]] inline __m128i SpaceBlock(__m128i bytes) {
    const __m128i fromTab = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(fromTab, _mm_set1_epi8('\r' - '\t')), fromTab);
    return _mm_or_si128(control, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
}
#endif

/// The first byte from `at` on for which IsAsciiSpace gives `kSpace`, or `end`. Most runs in a document are of one
/// byte, a value or a space between two; longer ones, such as its indentation, are taken many bytes at a time.
template <bool kSpace>
[[gnu::always_inline]] inline const char* FindFirst(const char* at, const char* end) {
    constexpr std::ptrdiff_t kWord = sizeof(std::uint64_t);
    constexpr std::uint64_t kTop = 0x8080808080808080;
    if (end - at >= 2 && IsAsciiSpace(at[1]) == kSpace)
        return IsAsciiSpace(at[0]) == kSpace ? at : at + 1;
#ifdef __SSE2__
    // Sixteen bytes at a time, which hold nearly every indentation and word whole.
    constexpr std::ptrdiff_t kBlock = sizeof(__m128i);
    for (; end - at >= kBlock; at += kBlock) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(SpaceBlock(bytes)));
        const unsigned found = kSpace ? spaces : ~spaces & 0xFFFFu;
        if (found != 0)
            return at + std::countr_zero(found);
    }
#endif
    for (; end - at >= kWord; at += kWord) {
        std::uint64_t bytes;
        std::memcpy(&bytes, at, kWord);
        const std::uint64_t found = kSpace ? SpaceBytes(bytes) : ~SpaceBytes(bytes) & kTop;
        if (found != 0) {
            const int bit =
                std::endian::native == std::endian::little ? std::countr_zero(found) : std::countl_zero(found);
            return at + bit / 8;
        }
    }
    while (at != end && IsAsciiSpace(*at) != kSpace)
        ++at;
    return at;
}

}  // namespace ascii_detail

/// The first byte from `at` on that is not white space, or `end`.
[[gnu::always_inline]] inline const char* SkipAsciiSpace(const char* at, const char* end) {
    return ascii_detail::FindFirst<false>(at, end);
}

/// The first byte from `at` on that is white space, or `end`.
[[gnu::always_inline]] inline const char* FindAsciiSpace(const char* at, const char* end) {
    return ascii_detail::FindFirst<true>(at, end);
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
