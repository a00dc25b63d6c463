/*
 * Works out which part of a segment is stroked when its curve is trimmed by percentages, and where
 * that part needs caps or end tangents. The constructor reads the percentages once and settles the
 * visible range; the cap tests compare them with the same segment range. The curve is held by
 * reference and must outlive the span.
 */
#include "engine/layer/vector/stroke_span.h"

#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_shape.h"

namespace {

constexpr float kAlmostWhole = 0.999999f;

}  // namespace

StrokeSpan::StrokeSpan(M_Curve& curve, int segment)
    : fCurve(curve), fSegment(segment), fStart(curve.fStartPercent.value), fEnd(curve.fEndPercent.value) {
    // Equal ends are the mark for nothing visible, which IsVisible tests.
    if (fEnd < kEpsilon || fStart > kAlmostWhole || fEnd <= fStart + kEpsilon) {
        fTo = fFrom;
        return;
    }
    if (!StartsLate() && !EndsEarly())
        return;
    if (curve.fCachedProfileCurve) {
        fFrom = fStart;
        fTo = fEnd;
        return;
    }

    curve.GetSegmentRange(segment, &fRangeStart, &fRangeEnd);
    // In a segment from 0.25 to 0.75, a start at 0.5 gives (0.5 - 0.25) / 0.5 = 0.5. The return
    // below keeps an empty range from the division, since a cut that gets past it lies strictly
    // inside the segment.
    const auto parameterAt = [this](float fraction) { return (fraction - fRangeStart) / (fRangeEnd - fRangeStart); };
    if ((fRangeStart < fStart && fRangeEnd <= fStart) || (fRangeEnd > fEnd && fRangeStart >= fEnd)) {
        fTo = fFrom;
        return;
    }
    if (fRangeStart < fStart)
        fFrom = parameterAt(fStart);
    if (fRangeEnd > fEnd)
        fTo = parameterAt(fEnd);
}

bool StrokeSpan::StartsLate() const {
    return fStart > kEpsilon;
}

bool StrokeSpan::EndsEarly() const {
    return fEnd < kAlmostWhole;
}

bool StrokeSpan::IsStroked(const M_Shape& shape, int index, int neighbor) const {
    const int segments = fCurve.GetNumSegments();
    // With 4 segments, neighbour -1 becomes 3 on a closed curve; on an open one it counts as not
    // stroked.
    if (fCurve.fClosed)
        neighbor = PositiveModulo(neighbor, segments);
    if (neighbor < 0 || neighbor >= segments || !fCurve.IsSegmentOn(neighbor))
        return false;

    // Edges are kept in chain order, so the search through all of them is rare.
    const std::vector<ShapeEdge>& edges = shape.Edges();
    const ShapeEdge wanted{edges[index].curveID, neighbor};
    const auto isAt = [&](int place) {
        return place >= 0 && place < std::ssize(edges) && edges[place].IsSameSegment(wanted);
    };
    return isAt(index - 1) || isAt(index + 1) || shape.ContainsEdge(wanted.curveID, neighbor);
}

QK_bezierOptions StrokeSpan::Ends(const M_Shape& shape, int index, bool roundCaps) const {
    const bool first = fSegment == 0;
    const bool last = fSegment == fCurve.GetNumSegments() - 1;
    QK_bezierOptions ends;
    ends.startTangent = first && !fCurve.fClosed;
    ends.endTangent = last && !fCurve.fClosed;
    if (!roundCaps)
        return ends;

    // A closed curve that is shown in part has an end at its seam.
    const bool looseStart = !IsStroked(shape, index, fSegment - 1) || (first && !StartsLate() && fEnd < 1);
    const bool looseEnd = !IsStroked(shape, index, fSegment + 1) || (last && !EndsEarly() && fStart > 0);
    // A loose start gets a cap only where the trimming leaves the segment's own start visible; a
    // trimmed start within the segment gets one anyway.
    ends.startCap = StartsHere() || (looseStart && !(StartsLate() && fStart > fRangeStart));
    ends.endCap = EndsHere() || (looseEnd && !(EndsEarly() && fEnd < fRangeEnd));
    return ends;
}
