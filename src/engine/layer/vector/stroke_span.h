#pragma once

#include "gfx/draw/stroke_outline.h"

class M_Curve;
class M_Shape;

/// The part of one segment that its curve's start and end percentages leave visible.
class StrokeSpan {
public:
    StrokeSpan(M_Curve& curve, int segment);

    bool IsVisible() const { return fTo > fFrom; }
    /// Whether the visible part of the curve starts or ends in this segment.
    bool IsCut() const { return StartsHere() || EndsHere(); }
    /// Where the stroke has ends of its own, given the shape's edge `index` that this segment is.
    QK_bezierOptions Ends(const M_Shape& shape, int index, bool roundCaps) const;

    // Parameters of the segment, which reach beyond 0 and 1 where the stroke goes on. For a curve with a profile
    // they are fractions of the whole curve.
    float fFrom = kWholeCurveStart;
    float fTo = kWholeCurveEnd;

private:
    bool StartsLate() const;
    bool EndsEarly() const;
    bool StartsHere() const { return StartsLate() && fRangeStart <= fStart && fStart <= fRangeEnd; }
    bool EndsHere() const { return EndsEarly() && fRangeStart <= fEnd && fEnd <= fRangeEnd; }
    bool IsStroked(const M_Shape& shape, int index, int neighbor) const;

    const M_Curve& fCurve;
    const int fSegment;
    // Fractions of the curve's length. The segment's range is only measured on a curve that is shown in part.
    const float fStart;
    const float fEnd;
    float fRangeStart = 0;
    float fRangeEnd = 1;
};
