#pragma once

#include <string>

#include "platform/input_codes.h"

/// 1 for F1; 0 for what is no function key.
constexpr int FunctionKeyNumber(int key) {
    return key <= KEY_F1 && key >= KEY_F20 ? KEY_F1 - key + 1 : 0;
}

/// As the user reads it: "Ctrl+Shift+S", "F6". Empty for no key.
std::string ShortcutLabel(int key, unsigned modifiers);
