#pragma once

/// Modifier bits of every event and shortcut. Command is the Ctrl key, Option is Alt and Control is Super.
enum : unsigned {
    MODIFIER_SHIFT = 1,
    MODIFIER_COMMAND = 2,
    MODIFIER_OPTION = 4,
    MODIFIER_CONTROL = 8,
};

/// Mouse buttons, one bit each.
enum : unsigned {
    BUTTON_ANY = 0,
    BUTTON_LEFT = 1,
    BUTTON_RIGHT = 2,
    BUTTON_THIRD = 4,
};

/// Keys that type no character. Every other key is the first byte of its character's UTF-8 text, read as signed.
enum : int {
    KEY_NONE = 0,
    KEY_RETURN = -1,
    KEY_ESCAPE = -2,
    KEY_TAB = -3,
    KEY_BACKSPACE = -4,
    KEY_DELETE = -5,
    KEY_HOME = -6,
    KEY_END = -7,
    KEY_PAGEUP = -8,
    KEY_PAGEDOWN = -9,
    KEY_LEFT = -10,
    KEY_UP = -11,
    KEY_RIGHT = -12,
    KEY_DOWN = -13,
    KEY_F1 = -20,
    KEY_F2 = -21,
    KEY_F3 = -22,
    KEY_F4 = -23,
    KEY_F5 = -24,
    KEY_F6 = -25,
    KEY_F7 = -26,
    KEY_F8 = -27,
    KEY_F9 = -28,
    KEY_F10 = -29,
    KEY_F11 = -30,
    KEY_F12 = -31,
    KEY_F20 = -39,  ///< F13 to F19 lie between.
};

constexpr bool IsSpecialKey(int key) {
    return (key <= KEY_RETURN && key >= KEY_DOWN) || (key <= KEY_F1 && key >= KEY_F20);
}
