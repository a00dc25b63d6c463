// The Bezier segments of a curve: how handles follow from neighbours and curvatures.

#include <algorithm>
#include <cmath>

#include "engine/mesh/bezier_samples.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

namespace {

// Slightly above PEAKED, so that a curvature of 0.001 passes the test.
constexpr float kPeakedBelow = 0.0011f;
// Handles a third of the chord long make a straight cubic run at an even pace.
constexpr float kStraightWeight = 0.333333f;
// Short enough to count as peaked, so SegmentControls stretches such a handle unless raw handles
// are asked for.
constexpr float kLooseEndWeight = 0.0001f;

/// A handle before it is scaled by the chord.
struct Handle {
    QK_Vector2 direction;
    float weight = 0;
};

bool IsPeaked(float curvature) {
    return std::fabs(curvature) < kPeakedBelow;
}

/// Scales `vector` to length 1 and returns its former length. One too short to have a direction counts as 1 long.
float TakeLength(QK_Vector2& vector) {
    const float length = vector.Mag();
    if (length <= kEpsilon)
        return 1;
    vector /= length;
    return length;
}

/// Each of the two directions counts 0.4 of its own length and 0.6 of the other's.
QK_Vector2 BlendedTangent(QK_Vector2 arriving, QK_Vector2 leaving) {
    const float arrivingLength = TakeLength(arriving);
    const float leavingLength = TakeLength(leaving);
    // For lengths 10 and 20 this is 12, so the arriving direction counts 16 and the leaving one
    // 14: the tangent leans towards the shorter side.
    const float shared = (arrivingLength + leavingLength) * 0.5f * 0.8f;
    return (arriving * (0.2f * leavingLength + shared) + leaving * (0.2f * arrivingLength + shared)).Norm();
}

Handle StraightHandle(const CurveSegmentEnd& end, const CurveSegmentEnd& other) {
    return {(other.position - end.position).Norm(), kStraightWeight};
}

// From either end this runs parallel to the line between the point's neighbours and into the
// segment. A loose end has no neighbour beyond, so its own position stands in and the handle
// follows the chord.
Handle LegacyHandle(const CurveSegmentEnd& end, const CurveSegmentEnd& other) {
    return {(other.position - (end.loose ? end.position : end.beyond)).Norm(), end.curvature};
}

// The curve arrives from the point beyond and leaves along the chord, and the tangent blends the
// two. A loose end ignores its own curvature: its handle is a third of the chord when the other
// end is peaked, and tiny otherwise.
Handle BlendedHandle(const CurveSegmentEnd& end, const CurveSegmentEnd& other) {
    const QK_Vector2 chord = other.position - end.position;
    if (end.loose)
        return {chord.Norm(), IsPeaked(other.curvature) ? kStraightWeight : kLooseEndWeight};
    return {BlendedTangent(end.position - end.beyond, chord), end.curvature};
}

BezierControls SegmentControls(const CurveSegmentEnd& start, const CurveSegmentEnd& end, int interpretation,
                               bool straight, bool rawHandles) {
    const bool blended = interpretation == CURVE_INTERP_V7;
    const auto handleOf = straight ? StraightHandle : blended ? BlendedHandle : LegacyHandle;
    // Swapping the arguments makes each handle point into the segment from its own end.
    const Handle out = handleOf(start, end);
    const Handle in = handleOf(end, start);

    const float chord = (end.position - start.position).Mag();
    BezierControls controls = {start.position, start.position + (out.direction * chord) * out.weight,
                               end.position + (in.direction * chord) * in.weight, end.position};
    // A peaked handle moves to a quarter of the way from its end to the other handle. On a chord
    // from 0 to 90 with the inner handle at 63, the outgoing one lands at 15.75. At most one needs
    // this, because two peaked ends were already made straight.
    if (blended && !rawHandles) {
        if (IsPeaked(out.weight))
            controls[1] = controls[0] * 0.75f + controls[2] * 0.25f;
        else if (IsPeaked(in.weight))
            controls[2] = controls[3] * 0.75f + controls[1] * 0.25f;
    }
    return controls;
}

}  // namespace

BezierControls CurveSegmentControls(const CurveSegmentEnd& start, const CurveSegmentEnd& end, int interpretation,
                                    bool rawHandles) {
    const bool straight = !rawHandles && IsPeaked(start.curvature) && IsPeaked(end.curvature);
    return SegmentControls(start, end, interpretation, straight, rawHandles);
}

template <class PositionOf>
BezierControls M_Curve::ComputeControls(int segment, bool rawHandles, PositionOf positionOf) const {
    const int count = GetNumPoints();
    // The position indexes fNodes directly, so it must be wrapped already; beyond may be -1 or the
    // point count, since GetPoint wraps it.
    const auto endAt = [&](int position, int beyond, bool loose) {
        const float curvature = fNodes[position].curvature->value;
        return CurveSegmentEnd{positionOf(*GetPoint(position)), positionOf(*GetPoint(beyond)), curvature, loose};
    };
    const int first = WrapIndex(segment, count);
    const int second = WrapIndex(first + 1, count);
    // In a closed curve of 4 points, segment 3 joins 3 to 0, with 2 and 1 beyond. At an open end
    // the wrapped neighbour means nothing, and the loose flag keeps the handle code from using it.
    const CurveSegmentEnd start = endAt(first, first - 1, !fClosed && first == 0);
    const CurveSegmentEnd end = endAt(second, second + 1, !fClosed && second == count - 1);
    if (count == 2)
        return SegmentControls(start, end, fMesh->CurveInterpretation(), true, rawHandles);
    return CurveSegmentControls(start, end, fMesh->CurveInterpretation(), rawHandles);
}

BezierControls M_Curve::ControlPoints(int segment, bool rawHandles) const {
    if (fNodes.empty())
        return {};
    return ComputeControls(segment, rawHandles, [](const M_Point& point) { return point.fPos; });
}

BezierControls M_Curve::ControlPointsUntransformed(int segment, int frame, bool rawHandles) const {
    if (fNodes.empty())
        return {};
    // The segment's first point answers for the others, which relies on their channels standing at
    // the same frame.
    const bool isCurrent = frame == GetPoint(segment)->fAnimPos.CurFrame();
    return ComputeControls(segment, rawHandles, [&](const M_Point& point) {
        return isCurrent ? point.fAnimPos.value : point.fAnimPos.GetValue(frame);
    });
}

void M_Curve::GetControlPoints(int segment, QK_Vector2* four, bool rawHandles) const {
    std::ranges::copy(ControlPoints(segment, rawHandles), four);
}

void M_Curve::GetControlPointsUntransformed(int segment, QK_Vector2* four, int frame, bool rawHandles) const {
    std::ranges::copy(ControlPointsUntransformed(segment, frame, rawHandles), four);
}

void M_Curve::GetControlPoints(int segment, QK_Vector2* start, QK_Vector2* outHandle, QK_Vector2* inHandle,
                               QK_Vector2* end, bool) const {
    // A segment out of range leaves the four outputs untouched.
    if (!CheckIndexOf(fNodes, segment, "M_Curve:GetControlPoints"))
        return;
    const BezierControls controls = ControlPoints(segment, false);
    *start = controls[0];
    *outHandle = controls[1];
    *inHandle = controls[2];
    *end = controls[3];
}

QK_Vector2 M_Curve::PointOnSegment(int segment, float t, bool rawHandles) const {
    return QK_Math::BezierPoint(t, ControlPoints(segment, rawHandles).data());
}

QK_Vector2 M_Curve::ClosestPointOnSegment(int segment, QK_Vector2 position, bool rawHandles) const {
    QK_Vector2 closest;
    // Only samples within pick range count; when there are none, the default vector comes back.
    // The result is the nearest sample, so it is no finer than a step of 0.01 in t.
    float best = kPickRangeSquared;
    ForEachBezierSample(ControlPoints(segment, rawHandles), [&](const QK_Vector2& sample) {
        const float distance = (sample - position).SquaredMag();
        if (distance < best) {
            best = distance;
            closest = sample;
        }
    });
    return closest;
}
