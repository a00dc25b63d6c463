/*
 * Converts between UTF-8 and code points with ICU's macros, and shortens UTF-8 without splitting a
 * character.
 */
#include "gfx/font/code_points.h"

#include <unicode/utf8.h>

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

}  // namespace

std::u32string DecodeCodePoints(std::string_view text, bool* valid) {
    std::u32string characters;
    characters.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t position = 0; position < text.size();) {
        UChar32 character;
        // U8_NEXT moves the position on even over a bad sequence, for which it gives a negative
        // value.
        U8_NEXT(bytes, position, text.size(), character);
        // The flag is only ever cleared, so the caller sets it to true beforehand.
        if (character < 0 && valid)
            *valid = false;
        characters += character < 0 ? kReplacementCharacter : static_cast<char32_t>(character);
    }
    return characters;
}

std::string EncodeCodePoints(const std::u32string& characters) {
    std::string text;
    text.reserve(characters.size());
    for (const char32_t character : characters) {
        uint8_t encoded[U8_MAX_LENGTH];
        size_t length = 0;
        U8_APPEND_UNSAFE(encoded, length, character);
        text.append(reinterpret_cast<const char*>(encoded), length);
    }
    return text;
}

std::string_view CutAtCharacter(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // A cut may not fall before a trail byte: for "a€", four bytes long, a limit of 3 steps back
    // to 1 and leaves "a".
    while (maxBytes > 0 && U8_IS_TRAIL(text[maxBytes]))
        --maxBytes;
    return text.substr(0, maxBytes);
}
