/*
 * Asks the X server for a window's size and place, and answers nothing without a display or when
 * either request fails.
 */
#include "platform/qt/x11_geometry.h"

#include <X11/Xlib.h>

std::optional<QK_Rect> GeometryOnServer(_XDisplay* display, unsigned long window) {
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // XGetGeometry measures x and y from the parent window, so the second call replaces them with
    // root coordinates.
    if (!display || !XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) ||
        !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        return std::nullopt;
    // Right and bottom are the last pixels inside: x 10 and width 100 give 109.
    return QK_Rect{x, y, x + static_cast<int>(width) - 1, y + static_cast<int>(height) - 1};
}
