#pragma once

#include <string>

#include "base/math/qk_point.h"
#include "platform/input_codes.h"

/// The mouse or the pen at one moment.
struct PointerEvent {
    QK_Point where;            ///< In points from the top left of the window's content.
    unsigned button = 0;       ///< The button that went down or up.
    unsigned heldButtons = 0;  ///< The buttons that are down after the event.
    unsigned modifiers = 0;
    float pressure = 0;  ///< A mouse presses with 1.
    bool eraser = false;
};

/// A key going down or up.
struct KeyEvent {
    int specialKey = KEY_NONE;  ///< For a key that types no character.
    std::string text;           ///< What the key types, in UTF-8.
    std::string plainText;      ///< What it would type with no modifier but Shift.
    unsigned modifiers = 0;
};
