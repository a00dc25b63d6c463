#pragma once

#include <string>

namespace nio {

/// The encoding argument of the text functions: UTF-8 passed through.
inline constexpr int kUtf8Encoding = -3;
// Any other negative encoding is the system's current one; 0 or more is a platform text-encoding number, of which
// only the base (the low 16 bits) counts.

/// Bytes of one unit in UTF-8 (negative units take one byte, their low byte).
size_t utf8_size(wchar_t unit);
/// The sequence length a lead byte announces; 0 for a continuation byte and for 0xFE and 0xFF.
size_t utf8_size(char lead);
/// The number of characters, stepping from lead byte to lead byte; a byte that announces nothing counts as one.
size_t utf8_size(const std::string& text);
/// Whether stepping by the announced lengths meets no length 0 and ends exactly at the end.
bool utf8_valid(const std::string& text);

/// Each unit in UTF-8; units up to 127, negative ones too, become their low byte.
std::string to_utf8(const std::wstring& wide);
/// Decodes UTF-8; a broken sequence becomes U+FFFD. `strict` also refuses overlong forms, surrogates and the two
/// non-characters at the end of each plane.
std::wstring from_utf8(const std::string& text, bool strict);

/// Bytes in `encoding` to wide units.
std::wstring decode(const std::string& text, int encoding);
/// Wide units to bytes in `encoding`.
std::string encode(const std::wstring& wide, int encoding);

/// Each unit's low 8 bits as one byte; the encoding is not consulted.
void _narrowen(const std::wstring& wide, std::string& bytes, int encoding);
/// Bytes in `encoding` to UTF-16 units, one wide unit each; without a converter each byte becomes its signed value.
void _widen(const std::string& bytes, std::wstring& wide, int encoding);
/// The converter's name of an encoding argument; empty for a number the converter does not know.
std::string _codepage(int encoding);

}  // namespace nio
