/*
 * Keeps frames on the screen: one function finds the usable area in window coordinates, the other
 * shifts a frame into an area.
 */
#include "gui/widgets/layer_placement.h"

#include <algorithm>

#include "gui/window/qk_screen.h"
#include "gui/window/qk_wnd.h"

QK_Rect UsableScreenAround(const QK_Wnd& window, QK_Point where) {
    QK_Point origin;
    window.WndToScreen(origin);
    QKScreenInfo screen;
    if (!QK_Screen::ScreenInfoAtPoint(origin + where, screen))
        QK_Screen::ScreenInfoAtIndex(0, screen);
    // A screen's right and bottom edges lie just beyond it.
    return RectAt(screen.fSafeFrame.LeftTop() - origin, screen.fSafeFrame.Size() - QK_Point(1, 1));
}

QK_Rect PulledInside(QK_Rect frame, const QK_Rect& area) {
    frame.OffsetBy(std::min(0, area.right - frame.right), std::min(0, area.bottom - frame.bottom));
    // Comes second so that an oversized frame keeps its left and top in view: for an area from 0
    // to 100, a frame from 50 to 200 moves to -50, then to 0.
    frame.OffsetTo(std::max(frame.left, area.left), std::max(frame.top, area.top));
    return frame;
}
