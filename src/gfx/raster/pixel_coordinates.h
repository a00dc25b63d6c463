#pragma once

// Conversions of coordinates to pixel indices. They saturate well inside the range of int, so that sums, differences
// and doubles of the results cannot overflow. NaN gives 0.

#include <algorithm>

#include "base/math/qk_rect.h"
#include "base/math/qk_vector2.h"

constexpr int kMaxPixelCoordinate = 1 << 28;

constexpr int LimitPixel(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, -kMaxPixelCoordinate, kMaxPixelCoordinate));
}

constexpr QK_Point LimitPixel(int x, int y) {
    return {LimitPixel(x), LimitPixel(y)};
}

constexpr int TruncateToPixel(double value) {
    return LimitPixel(TruncateToInt(value));
}

/// Half away from zero.
constexpr int RoundToPixel(double value) {
    return LimitPixel(RoundToInt(value));
}

constexpr QK_Point RoundToPixel(QK_Vector2 point) {
    return {RoundToPixel(point.x), RoundToPixel(point.y)};
}

constexpr int FloorToPixel(double value) {
    const int truncated = TruncateToPixel(value);
    return truncated > value ? truncated - 1 : truncated;
}

constexpr QK_Vector2 ToVector(QK_Point point) {
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

/// A reversed rectangle, which holds no pixel and which any Accumulate replaces.
constexpr QK_Rect kNoPixels(kMaxPixelCoordinate, kMaxPixelCoordinate, -kMaxPixelCoordinate, -kMaxPixelCoordinate);

/// The rectangle with these opposite corners.
constexpr QK_Rect RectSpanning(QK_Point a, QK_Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}
