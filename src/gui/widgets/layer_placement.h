#pragma once

#include "base/math/qk_rect.h"

class QK_Wnd;

/// The usable area of the screen that holds a point of the window, or else of the main screen. Like the point, it is
/// in the window's coordinates.
QK_Rect UsableScreenAround(const QK_Wnd& window, QK_Point where);

/// Moves a frame left and up as far as it passes the right and bottom of `area`, but not out at the other side.
QK_Rect PulledInside(QK_Rect frame, const QK_Rect& area);
