#include "gfx/draw/bezier_geometry.h"

#include <algorithm>

#include "gfx/raster/pixel_coordinates.h"

namespace {

/// The length of a quarter circle's handles, in radii. A little fuller than the closest fit, 0.5523.
constexpr float kArcHandle = 0.5625f;

/// The corners of a box, rounded by `radius` with handles of length `handle`; each has an x and a y.
std::array<BezierCurve, 4> CornerArcs(QK_Vector2 min, QK_Vector2 max, QK_Vector2 radius, QK_Vector2 handle) {
    // Where the arcs leave the sides. In an oval these pairs must be equal to the last bit, or the outline has gaps.
    const QK_Vector2 low = min + radius;
    const QK_Vector2 high = radius * 2.0f == max - min ? low : max - radius;
    return {{
        {{{min.x, low.y}, {min.x, low.y - handle.y}, {low.x - handle.x, min.y}, {low.x, min.y}}},
        {{{high.x, min.y}, {high.x + handle.x, min.y}, {max.x, low.y - handle.y}, {max.x, low.y}}},
        {{{max.x, high.y}, {max.x, high.y + handle.y}, {high.x + handle.x, max.y}, {high.x, max.y}}},
        {{{low.x, max.y}, {low.x - handle.x, max.y}, {min.x, high.y + handle.y}, {min.x, high.y}}},
    }};
}

std::array<BezierCurve, 4> EllipseArcs(QK_Vector2 min, QK_Vector2 max, QK_Vector2 handle) {
    return CornerArcs(min, max, (max - min) * 0.5f, handle);
}

}  // namespace

int BezierChordCount(const QK_Vector2* points, float tolerance, int maxChords) {
    const QK_Vector2 middle = (points[1] + points[2]) * 0.5f;
    const int count = TruncateToPixel(((points[3] - middle).Mag() + (points[0] - middle).Mag()) / tolerance);
    return std::min(std::max(count + (count & 1), 2), maxChords);
}

QK_Rect BezierPixelBounds(const QK_Vector2* points, float margin) {
    const auto [minX, maxX] = std::minmax({points[0].x, points[1].x, points[2].x, points[3].x});
    const auto [minY, maxY] = std::minmax({points[0].y, points[1].y, points[2].y, points[3].y});
    return {FloorToPixel(minX - margin), FloorToPixel(minY - margin), FloorToPixel(maxX + margin) + 1,
            FloorToPixel(maxY + margin) + 1};
}

std::array<BezierCurve, 4> OvalArcs(const QK_Rect& bounds) {
    const QK_Vector2 min = ToVector(bounds.LeftTop());
    const QK_Vector2 max = ToVector(bounds.RightBottom());
    const QK_Vector2 size = max - min + QK_Vector2(1, 1);
    return EllipseArcs(min, max, size * (kArcHandle / 2));
}

std::array<BezierCurve, 4> CircleArcs(QK_Vector2 center, float radius) {
    const QK_Vector2 radii(radius, radius);
    return EllipseArcs(center - radii, center + radii, radii * kArcHandle);
}

std::array<BezierCurve, 4> RoundedRectCorners(const QK_Rect& bounds, int radius) {
    const QK_Vector2 radii = ToVector({radius, radius});
    return CornerArcs(ToVector(bounds.LeftTop()), ToVector(bounds.RightBottom()), radii, radii * kArcHandle);
}
