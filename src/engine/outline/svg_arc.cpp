#include "engine/outline/svg_arc.h"

#include <algorithm>
#include <cmath>

// The conversion from end points to a centre is that of SVG 1.1, appendix F.6.5, worked in the space where the ellipse
// is the unit circle.
std::vector<BezierControls> ArcCubics(const SvgArc& arc) {
    constexpr float kQuarterTurn = kPiF / 2;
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
    const float across = std::min(length, 1.0f);
    radii *= std::max(length, 1.0f);

    const float side = arc.large == arc.sweep ? 1 : -1;
    const QK_Vector2 center = along.GetOrthogonal() * (side * std::sqrt(1 - across * across));
    const QK_Vector2 toStart = along * across - center;
    const float shortWay = 2 * std::asin(across);
    const float turn = (arc.large ? kTwoPiF - shortWay : shortWay) * (arc.sweep ? 1 : -1);

    // Each piece in the space of the unit circle, where its handles are 4/3 tan(a quarter of its turn) long, and then
    // mapped, handles and all, onto the ellipse.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(turn) / kQuarterTurn - kEpsilon)));
    const float step = turn / pieces;
    const float reach = 4.0f / 3 * std::tan(step / 4);
    const auto onEllipse = [&](QK_Vector2 point) {
        point.Set((point.x + center.x) * radii.x, (point.y + center.y) * radii.y);
        point.Rotate(rotation);
        return point + (arc.start + arc.end) / 2;
    };
    std::vector<BezierControls> cubics;
    QK_Vector2 from = toStart;
    for (int piece = 1; piece <= pieces; ++piece) {
        QK_Vector2 to = toStart;
        to.Rotate(turn * piece / pieces);
        cubics.push_back({onEllipse(from), onEllipse(from + from.GetOrthogonal() * reach),
                          onEllipse(to - to.GetOrthogonal() * reach), onEllipse(to)});
        from = to;
    }
    cubics.front()[0] = arc.start;
    cubics.back()[3] = arc.end;
    return cubics;
}
