#include "engine/outline/svg_arc.h"

#include <algorithm>
#include <cmath>

// The conversion from end points to a centre is that of SVG 1.1, appendix F.6.5, worked in the space where the ellipse
// is the unit circle.
std::vector<QK_Vector2> InnerArcPoints(const SvgArc& arc) {
    constexpr int kPointsPerTurn = 16;
    QK_Vector2 radii(std::fabs(arc.radii.x), std::fabs(arc.radii.y));
    if (radii.x < kEpsilon || radii.y < kEpsilon)
        return {};
    const float rotation = std::fmod(arc.rotation, 360.0f) * kPiF / 180;

    // From the middle of the chord to the start. Radii too small to span the chord grow until they do.
    QK_Vector2 half = (arc.start - arc.end) / 2;
    half.Rotate(-rotation);
    half.Set(half.x / radii.x, half.y / radii.y);
    const float length = std::hypot(half.x, half.y);
    const QK_Vector2 along = half / length;
    const float reach = std::min(length, 1.0f);
    radii *= std::max(length, 1.0f);

    const float side = arc.large == arc.sweep ? 1 : -1;
    const QK_Vector2 center = along.GetOrthogonal() * (side * std::sqrt(1 - reach * reach));
    const QK_Vector2 toStart = along * reach - center;
    const float shortWay = 2 * std::asin(reach);
    const float turn = (arc.large ? kTwoPiF - shortWay : shortWay) * (arc.sweep ? 1 : -1);

    const int steps = std::max(2, RoundToInt(std::fabs(turn) / kTwoPiF * kPointsPerTurn));
    std::vector<QK_Vector2> points;
    for (int step = 1; step < steps; ++step) {
        QK_Vector2 point = toStart;
        point.Rotate(turn * step / steps);
        point.Set((point.x + center.x) * radii.x, (point.y + center.y) * radii.y);
        point.Rotate(rotation);
        points.push_back(point + (arc.start + arc.end) / 2);
    }
    return points;
}
