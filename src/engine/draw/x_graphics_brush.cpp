// Brush strokes along Bezier curves.

#include <algorithm>

#include "base/math/curve_spacing.h"
#include "engine/draw/brush_stamper.h"
#include "engine/draw/x_graphics.h"

namespace {

constexpr float kThinnestBrush = 0.25f;
/// How far a stamp reaches from the curve, in stroke widths.
constexpr float kStampReach = 0.65f;
constexpr int kArcLengthSteps = 50;
/// A curve that passes behind the viewer has no length in pixels, so it gets a fixed number of stamps.
constexpr int kCutCurveStamps = 16;

}  // namespace

void XGraphics::BrushBezier(const QK_Vector2* points, float startWidth, float endWidth, bool followPath,
                            float angleJitter, float spacing, bool randomFrames, float tMin, float tMax) {
    // Both ends must be too thin for the stroke to be dropped: one that tapers from 0 to 4 pixels
    // is still drawn.
    if (startWidth < kThinnestBrush && endWidth < kThinnestBrush)
        return;
    const HomogeneousCurve curve = ToHomogeneous(points);
    // Dividing by a w near or below zero gives no usable pixel positions, so a curve that gets
    // this close to the viewer's plane is stamped in fixed steps instead of by its length in
    // pixels.
    if (SmallestW(curve) < kEpsilon) {
        BrushStamper stamper(*this, {startWidth, endWidth, followPath, angleJitter, spacing, randomFrames});
        return BrushCutBezier(curve, stamper, tMin, tMax);
    }

    const BezierCurve pixels = Projected(curve);
    // A Bezier curve stays within the hull of its control points, so growing the box around those
    // four covers it. Widths of 10 and 20 with a pen of 5 give a margin of 13 pixels plus the
    // noise.
    const float margin = kStampReach * std::max({startWidth, endWidth, static_cast<float>(fPenWidth)}) + NoiseMargin();
    for (const QK_Vector2& point : pixels)
        GrowBBox(point, margin);
    _BrushBezier(pixels.data(), startWidth, endWidth, followPath, angleJitter, spacing, randomFrames, tMin, tMax);
}

void XGraphics::BrushCutBezier(const HomogeneousCurve& curve, BrushStamper& stamper, float tMin, float tMax) {
    ForEachHomogeneousStep(curve, kCutCurveStamps, [&](int step, HomogeneousPoint from, HomogeneousPoint to) {
        // Taken before the cut, which may move the ends. A step that had to be cut still grows the
        // box but gets no stamp.
        const bool whole = from.Depth() >= kEpsilon && to.Depth() >= kEpsilon;
        if (!CutAtViewerPlane(from, to))
            return;
        // Dividing by one less than the number of steps lets the last stamp, step 15 of 0 to 15,
        // reach the full end width.
        const float width = stamper.WidthAt(StepParameter(step, kCutCurveStamps - 1));
        GrowBBox(from.Projected(), kStampReach * width + NoiseMargin());
        GrowBBox(to.Projected(), kStampReach * width + NoiseMargin());
        if (!whole)
            return;
        // The range is tested with the parameter at the far end of the step, while the stamp sits
        // at the near end. With tMin at 0.5, step 7 is the first to pass, centred at 7/16.
        const float t = StepParameter(step + 1, kCutCurveStamps);
        const QK_Vector2 center = Displaced(from.Projected(), StepParameter(step, kCutCurveStamps));
        stamper.Stamp(center, Displaced(to.Projected(), t) - center, width, tMin <= t && t <= tMax);
    });
}

void XGraphics::_BrushBezier(const QK_Vector2* points, float startWidth, float endWidth, bool followPath,
                             float angleJitter, float spacing, bool randomFrames, float tMin, float tMax) {
    if (!BezierPixelBounds(points, std::round(startWidth) + std::round(endWidth)).Intersects(fClipRect))
        return;
    const QKi_SpacingData arc(kArcLengthSteps, points);
    const double length = arc.Length();
    if (!std::isfinite(length))
        return;

    BrushStamper stamper(*this, {startWidth, endWidth, followPath, angleJitter, spacing, randomFrames});
    std::optional<QK_Vector2> previous;
    float t = 0;
    // The distance normally grows by a whole pitch, and the lower bound on the step limits the
    // number of stamps on long curves. With a length of 100 and a half pitch of 5, stamps fall at
    // 0, 10 and so on up to 90. The next distance, 100, is past 97.5 and ends the loop, so no
    // stamp is squeezed in at the very end.
    for (double distance = 0; distance < length - kEpsilon;) {
        const QK_Vector2 center = Displaced(QK_Math::BezierPoint(t, points), t);
        const float width = stamper.WidthAt(t);
        const double halfPitch = stamper.HalfPitch(width);
        distance += std::max(length / fBezierMaxSubdivision, halfPitch) + halfPitch;
        t = arc.DistanceToTVal(static_cast<float>(distance));

        // By now t belongs to the next stamp, and it is this later value that the range test sees.
        // The first stamp has no predecessor, so it takes its direction from the first two control
        // points.
        stamper.Stamp(center, previous ? center - *previous : points[1] - points[0], width, tMin <= t && t <= tMax);
        previous = center;
        if (distance > length - halfPitch / 2)
            break;
    }
}
