#pragma once

// Apart from the Qt code, whose names clash with the macros of Xlib.

#include <optional>

#include "base/math/qk_rect.h"

struct _XDisplay;

/// Where the X server has a window now, in device pixels of the screen. The window manager carries out a move or
/// a resize some time after the program asks for it; until then, this is the old place.
std::optional<QK_Rect> GeometryOnServer(_XDisplay* display, unsigned long window);
