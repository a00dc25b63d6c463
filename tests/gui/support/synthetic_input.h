#pragma once

// Events handed to a window just as the desktop hands them over, but at once and without the X server.

#include <string_view>

#include "base/math/qk_point.h"
#include "platform/input_codes.h"

class QK_View;
class QK_Wnd;

/// A point of a window or of a view, or the middle of a view.
struct Spot {
    Spot(QK_Wnd* window, QK_Point where) : window(window), where(where) {}
    Spot(const QK_View* view, QK_Point where);
    Spot(const QK_View* view);

    QK_Wnd* window;
    QK_Point where;  ///< In the window's coordinates.
};

void MoveMouse(Spot spot, unsigned modifiers = 0);
/// As a real press does, this makes the window the key window first.
void PressMouse(Spot spot, unsigned button = BUTTON_LEFT, unsigned modifiers = 0);
void ReleaseMouse(Spot spot, unsigned button = BUTTON_LEFT, unsigned modifiers = 0);
/// Never part of a double click.
void Click(Spot spot, unsigned button = BUTTON_LEFT, unsigned modifiers = 0);
/// Needs a FakeClock to be safe from a slow machine.
void DoubleClick(Spot spot);
/// Both spots must be in one window.
void Drag(Spot from, Spot to, unsigned button = BUTTON_LEFT, unsigned modifiers = 0);
void TurnWheel(Spot spot, float notches, unsigned modifiers = 0);

/// Presses and releases a KEY_ code or an ASCII character. A native text field does not see these.
void PressKey(QK_Wnd* window, int key, unsigned modifiers = 0);
void TypeText(QK_Wnd* window, std::string_view asciiText);
