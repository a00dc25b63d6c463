#pragma once

#include <string>
#include <string_view>

/// Decodes UTF-8. Each invalid sequence becomes U+FFFD and, unless `valid` is null, makes it false.
std::u32string DecodeCodePoints(std::string_view text, bool* valid = nullptr);

/// Encodes as UTF-8.
std::string EncodeCodePoints(const std::u32string& characters);

/// The longest start of a UTF-8 text that has at most `maxBytes` and splits no character.
std::string_view CutAtCharacter(std::string_view text, size_t maxBytes);
