#pragma once

#include <cstddef>

// Conversions between wide text and UTF-8 in its 31-bit form (RFC 2279). With a null buffer they only measure.

constexpr wchar_t pico_replacement_character = 0xFFFD;

/// Writes as many whole characters as fit, and a terminator. Returns the bytes that the whole text needs with its
/// terminator.
std::size_t pico_wide_to_utf8(char* buffer, std::size_t size, const wchar_t* text);

/// Returns the number of characters converted plus one or, when the buffer is too small, the number needed plus one.
/// A malformed sequence becomes U+FFFD; a byte that starts no sequence ends the text. `size` is at least 2.
std::size_t pico_utf8_to_wide(wchar_t* buffer, std::size_t size, const char* text);
