#include "gfx/draw/stroke_outline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "gfx/draw/bezier_geometry.h"

namespace {

constexpr float kNearlyOne = 0.999999f;
constexpr int kMinCappedSegments = 10;

struct RibRange {
    int first;
    int last;
};

int SegmentCount(const StrokeShape& shape) {
    // A partial stroke ends on a rib, so it needs many to grow smoothly.
    const bool whole = shape.t0 <= kEpsilon && shape.t1 >= kNearlyOne;
    const int count = whole ? BezierChordCount(shape.points, shape.tolerance, shape.maxSubdivision)
                            : SaturateToInt(int64_t{2} * shape.maxSubdivision);
    return shape.options.startCap || shape.options.endCap ? std::max(count, kMinCappedSegments) : count;
}

/// A segment is drawn when the parameter at the end of the one after it lies in the range.
std::optional<RibRange> RibsInRange(const StrokeShape& shape, int count) {
    const float t1 = shape.t1 >= kNearlyOne ? 1.0f : shape.t1;
    // Each parameter below lies in (0, 1], so a range that holds them all takes every rib.
    if (shape.t0 <= 0.0f && t1 >= 1.0f && count >= 0)
        return RibRange{0, count};
    std::optional<RibRange> range;
    if (shape.t0 <= kEpsilon)
        range = RibRange{0, 0};
    for (int rib = 1; rib <= count; ++rib) {
        const float ahead = StepParameter(std::min(rib + 1, count), count);
        if (ahead > t1)
            break;
        if (ahead >= shape.t0)
            range = RibRange{range ? range->first : rib - 1, rib};
    }
    return range;
}

/// The shortest step whose direction the coordinates can tell from their rounding: a few of their last bits.
float ShortestStep(const QK_Vector2* points) {
    float largest = 0;
    for (int i = 0; i < 4; ++i)
        largest = std::max({largest, std::fabs(points[i].x), std::fabs(points[i].y)});
    return std::max(kEpsilon, 8 * std::numeric_limits<float>::epsilon() * largest);
}

/// Whether the control points coincide, so that the curve has neither length nor direction.
bool IsPoint(const QK_Vector2* points, float shortest) {
    return std::all_of(points + 1, points + 4,
                       [points, shortest](QK_Vector2 point) { return (point - points[0]).Mag() < shortest; });
}

/// The direction at t = 0 or 1: along the handle, unless it has no length or the curve itself is asked for.
QK_Vector2 EndTangent(const QK_Vector2* points, float t, QK_Vector2 handle, bool fromCurve) {
    return fromCurve || handle.Mag() < kEpsilon ? QK_Math::BezierTangent(t, points) : handle;
}

}  // namespace

bool StrokeOutline::Build(const StrokeShape& shape) {
    fRibs.clear();
    const int count = SegmentCount(shape);
    const std::optional<RibRange> range = RibsInRange(shape, count);
    fStartCap = range && shape.options.startCap;
    fEndCap = range && shape.options.endCap && (range->last < count || shape.t1 > 1.0f);
    if (!range)
        return false;

    const QK_Vector2* points = shape.points;
    const float startHalf = std::max(shape.startWidth, 0.0f) * 0.5f;
    const float endHalf = std::max(shape.endWidth, 0.0f) * 0.5f;
    // A point has nothing to stroke but its caps: its ribs all lie on it, across one direction, and none goes back.
    // So is a curve shorter than its coordinates' rounding, whose steps point wherever the rounding takes them.
    const float shortest = ShortestStep(points);
    const bool point = IsPoint(points, shortest);
    fBody = !point;
    // A step too short for a direction keeps that of the rib before it.
    QK_Vector2 direction{};
    float tNext = StepParameter(range->first, count);
    QK_Vector2 next = QK_Math::BezierPoint(tNext, points);
    for (int rib = range->first; rib <= range->last; ++rib) {
        QK_Vector2 center = next;
        const float t = tNext;
        tNext = StepParameter(rib + 1, count);
        next = QK_Math::BezierPoint(tNext, points);
        QK_Vector2 tangent = next - center;
        if (point) {
            tangent = {1, 0};
        } else if (rib == 0) {
            tangent = EndTangent(points, 0.0f, points[1] - points[0], shape.options.startTangent);
            center -= tangent.Norm() * shape.backtrack;
        } else if (rib == count) {
            tangent = EndTangent(points, 1.0f, points[3] - points[2], shape.options.endTangent);
        } else if (tangent.Mag() < shortest) {
            tangent = direction;
        }
        direction = tangent;
        const QK_Vector2 offset = tangent.GetOrthogonal().Norm() * QK_Math::Slerp(t, startHalf, endHalf);
        fRibs.push_back({center + offset, center - offset, t});
    }
    return true;
}
