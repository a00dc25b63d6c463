// The colour that a segment's coloured end points give to the places between them.

#include <algorithm>

#include "base/math/qk_math.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_point.h"
#include "engine/mesh/mesh_support.h"

namespace {

struct EndColor {
    QK_ColorVector color;
    float strength = 0;
};

// A point without a colour of its own takes the base colour but keeps its own strength.
EndColor OwnColor(const M_Point& point, rgb_color base) {
    return {QK_ColorVector(point.fColored ? point.fColor.value : base), point.fColorStrength.value};
}

/// The colour of `end` after `other` has pulled on it: the weaker of the two gives way.
QK_ColorVector PulledColor(const EndColor& end, const EndColor& other) {
    // Strengths 0.25 and 0.75 give the weaker end a kept share of 0.5, so half its colour comes
    // from the other. For the stronger end 1.5 is cut to 1 and nothing changes. A total of zero is
    // caught before the division.
    const float total = end.strength + other.strength;
    const float kept = total == 0 ? 1 : std::min(1.0f, 2 * end.strength / total);
    return MixColors(end.color, kept, other.color, 1 - kept);
}

// An end with almost no strength borrows the other's colour, so that a blend towards it fades in
// strength without drifting to another hue.
std::array<EndColor, 2> EndColors(const M_Point& first, const M_Point& second, rgb_color base) {
    EndColor start = OwnColor(first, base);
    EndColor end = OwnColor(second, base);
    if (start.strength < kEpsilon)
        start.color = end.color;
    else if (end.strength < kEpsilon)
        end.color = start.color;
    if (!first.fColored && !second.fColored)
        return {start, end};
    // Both pulls read the ends as they were before pulling, so neither depends on the other's
    // result.
    return {EndColor{PulledColor(start, end), start.strength}, EndColor{PulledColor(end, start), end.strength}};
}

}  // namespace

QK_Vector2 M_Curve::ClosestColorOnSegment(int segment, QK_Vector2 position, rgb_color& color, float& strength,
                                          rgb_color base, bool) const {
    // Set first, so that the early returns leave the base colour at strength 1.
    color = base;
    strength = 1;
    if (fNodes.empty())
        return position;
    const auto [first, second] = SegmentEnds(segment);
    const QK_Vector2 chord = second->fPos - first->fPos;
    QK_Vector2 foot;
    if (!QK_Math::IntersectLines(first->fPos, second->fPos, position, position + chord.GetOrthogonal(), foot))
        return position;

    const auto [start, end] = EndColors(*first, *second, base);
    EndColor result;
    if (chord.Dot(foot - first->fPos) < 0) {
        foot = first->fPos;
        result = start;
    } else if (chord.Dot(foot - second->fPos) > 0) {
        foot = second->fPos;
        result = end;
    } else if (first->fColored || second->fColored) {
        // With a chord of 10 and the foot 2.5 from the start, along is 0.25, so strengths 0.4 and
        // 0.8 give 0.5. The limit of 1 absorbs rounding.
        const float along = std::min(1.0f, (foot - first->fPos).Mag() / chord.Mag());
        result.color = MixColors(start.color, 1 - along, end.color, along);
        result.strength = start.strength + (end.strength - start.strength) * along;
    } else {
        return foot;
    }
    color = result.color.AsColorStruct();
    strength = result.strength;
    return foot;
}
