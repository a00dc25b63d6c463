#pragma once

#include "base/text/ascii.h"
#include "base/text/qk_string.h"
#include "platform/input_codes.h"

/// The names of the two keys whose characters JSON escapes.
constexpr const char* kQuoteKeyName = "\\u0022";
constexpr const char* kBackslashKeyName = "\\u005C";

constexpr int LowerCaseKey(int key) {
    return IsAsciiUpper(key) ? ToAsciiLower(static_cast<char>(key)) : key;
}

/// 1 for F1; 0 for what is no function key.
constexpr int FunctionKeyNumber(int key) {
    return key <= KEY_F1 && key >= KEY_F20 ? KEY_F1 - key + 1 : 0;
}

/// As the user reads it: "Ctrl+Shift+S", "F6". Empty for no key.
QK_String ShortcutLabel(int key, unsigned modifiers);

/// The localised name of a group. That of a tool group is not looked up with its prefix, nor with a default text.
QK_String GroupNameForKey(const QK_String& nameKey);
