#pragma once

#include "base/text/ascii.h"
#include "base/text/qk_string.h"
#include "platform/shortcut_label.h"

/// The names of the two keys whose characters JSON escapes.
constexpr const char* kQuoteKeyName = "\\u0022";
constexpr const char* kBackslashKeyName = "\\u005C";

constexpr int LowerCaseKey(int key) {
    return IsAsciiUpper(key) ? ToAsciiLower(static_cast<char>(key)) : key;
}

/// The localised name of a group. That of a tool group is not looked up with its prefix, nor with a default text.
QK_String GroupNameForKey(const QK_String& nameKey);
