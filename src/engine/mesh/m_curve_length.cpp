// Distances along a curve.

#include <algorithm>

#include "base/math/qk_math.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_point.h"
#include "engine/mesh/mesh_support.h"

namespace {

/// Coarse, but trimmed strokes and followed paths in existing documents are placed by it.
constexpr int kChordsPerSegment = 10;
constexpr float kNearlyOne = 0.999999f;
constexpr float kTangentStep = 0.0001f;

}  // namespace

// A negative fLength marks the curve as unmeasured. The count notices a curve opened or closed
// since then, while a change that keeps the count shows only through fLength.
bool M_Curve::IsMeasured() const {
    // Scripts open and close curves by assigning to fClosed.
    return fLength >= 0 && CountOf(fSpacing) == GetNumSegments();
}

QKi_SpacingData M_Curve::MeasureSegment(int segment) const {
    return QKi_SpacingData(kChordsPerSegment, ControlPoints(segment, false).data());
}

float M_Curve::SegmentLength(int segment) {
    if (!CheckIndex(segment, GetNumSegments(), "M_Curve:SegmentLength"))
        return 0;
    // Without a measured curve just this segment is measured, and the result is not stored.
    return IsMeasured() ? fSpacing[segment].Length() : MeasureSegment(segment).Length();
}

float M_Curve::CurveLength() {
    if (IsMeasured())
        return fLength;
    fSpacing.resize(GetNumSegments());
    fSegmentEnds.resize(GetNumSegments());
    fLength = 0;
    // Builds running totals: segments of length 3, 5 and 2 give the ends 3, 8 and 10.
    for (int segment = 0; segment < GetNumSegments(); ++segment) {
        fSpacing[segment] = MeasureSegment(segment);
        fLength += fSpacing[segment].Length();
        fSegmentEnds[segment] = fLength;
    }
    return fLength;
}

QK_Vector2 M_Curve::GetPercentLocation(float fraction, bool rawHandles) {
    if (fNodes.empty())
        return {};
    if (fraction < kEpsilon)
        return GetPoint(0)->fPos;
    const QK_Vector2 end = GetPoint(GetNumSegments())->fPos;
    if (fraction > kNearlyOne)
        return end;

    // CurveLength must come first, because it fills the lists read below. With ends 3, 8 and 10, a
    // fraction of 0.5 gives the target 5, which lies 2 into segment 1.
    const float target = CurveLength() * fraction;
    // The first segment that ends at the target or beyond it.
    const int segment = int(std::ranges::lower_bound(fSegmentEnds, target) - fSegmentEnds.begin());
    if (segment == GetNumSegments())
        return end;
    const float reached = segment > 0 ? fSegmentEnds[segment - 1] : 0;
    // The search leaves the previous end below the target, so this holds only in segment 0 with
    // nothing to cover, as on a curve without length.
    if (reached >= target)
        return GetPoint(segment)->fPos;
    if (target <= fSegmentEnds[segment])
        return PointOnSegment(segment, fSpacing[segment].DistanceToTVal(target - reached), rawHandles);
    return end;
}

// The result is a difference of two nearby places, not a unit vector. Close to an end, one of the
// two is held at the end point.
QK_Vector2 M_Curve::GetPercentTangent(float fraction, bool rawHandles) {
    const QK_Vector2 ahead = GetPercentLocation(fraction + kTangentStep, rawHandles);
    return ahead - GetPercentLocation(fraction - kTangentStep, rawHandles);
}

void M_Curve::GetSegmentRange(int segment, float* start, float* end) {
    const float total = CurveLength();
    if (IsIndexOf(fSpacing, segment)) {
        *start = segment > 0 ? fSegmentEnds[segment - 1] : 0;
        *end = fSegmentEnds[segment];
    }
    *start = total > 0 ? *start / total : 0;
    *end = total > 0 ? *end / total : 0;
}
