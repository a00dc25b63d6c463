/*
 * Steps once per pixel along the longer axis, using integers only; equal ends are visited once.
 */
#pragma once

#include <cstdlib>

#include "base/math/qk_point.h"

/// Calls `visit(pixel)` along Bresenham's line, both ends included.
template <class Visit>
void WalkLine(QK_Point from, QK_Point to, Visit&& visit) {
    const int width = std::abs(to.x - from.x);
    const int height = std::abs(to.y - from.y);
    const QK_Point across(to.x < from.x ? -1 : 1, 0);
    const QK_Point down(0, to.y < from.y ? -1 : 1);
    const bool wide = height < width;
    const int major = wide ? width : height;
    const int minor = wide ? height : width;

    QK_Point pixel = from;
    int error = 2 * minor - major;
    visit(pixel);
    for (int step = 0; step < major; ++step) {
        // A tie steps sideways too: (0,0) to (4,2) visits (1,1), (2,1), (3,2), while the reverse
        // walk passes (3,1), (2,1), (1,0).
        if (error >= 0) {
            pixel += wide ? down : across;
            error -= 2 * major;
        }
        pixel += wide ? across : down;
        error += 2 * minor;
        visit(pixel);
    }
}
