#pragma once

#include "base/math/qk_rect.h"

/// The edges of its parent that a view or layer keeps its distance from when the parent is resized.
enum : unsigned {
    FOLLOW_LEFT = 1,
    FOLLOW_TOP = 2,
    FOLLOW_RIGHT = 4,
    FOLLOW_BOTTOM = 8,
    FOLLOW_LEFT_TOP = FOLLOW_LEFT | FOLLOW_TOP,                   ///< Stays as it is.
    FOLLOW_ALL = FOLLOW_LEFT_TOP | FOLLOW_RIGHT | FOLLOW_BOTTOM,  ///< Stretches.
};

/// Where a layout puts a child across its row or column.
enum : unsigned {
    ALIGN_LEFT = 0,
    ALIGN_TOP = 0,
    ALIGN_CENTER = 1,
    ALIGN_RIGHT = 2,
    ALIGN_BOTTOM = 2,
    ALIGN_FILL = 3,
};

/// Of a view or layer that has not been given one.
constexpr QK_Rect kNewFrame(0, 0, 31, 31);

constexpr QK_Rect RectAt(QK_Point topLeft, QK_Point size) {
    return {topLeft.x, topLeft.y, topLeft.x + size.x - 1, topLeft.y + size.y - 1};
}

constexpr QK_Rect Shifted(const QK_Rect& rect, QK_Point offset) {
    return RectAt(rect.LeftTop() + offset, rect.Size());
}

/// From points to device pixels.
constexpr QK_Rect Scaled(const QK_Rect& rect, int scale) {
    return RectAt({rect.left * scale, rect.top * scale}, {rect.Width() * scale, rect.Height() * scale});
}

/// What becomes of `frame` when its parent grows by `growth`.
constexpr QK_Rect FollowResize(QK_Rect frame, unsigned resizingMode, QK_Point growth) {
    if (resizingMode & FOLLOW_RIGHT) {
        frame.right += growth.x;
        frame.left += resizingMode & FOLLOW_LEFT ? 0 : growth.x;
    }
    if (resizingMode & FOLLOW_BOTTOM) {
        frame.bottom += growth.y;
        frame.top += resizingMode & FOLLOW_TOP ? 0 : growth.y;
    }
    return frame;
}
