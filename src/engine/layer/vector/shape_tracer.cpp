/*
 * Feeds the edges of one shape to a drawing context, joined into an outline to fill or one by one
 * as strokes. `DrawInto` must come before any drawing or pixel conversion, since it stores the
 * context and the pixel scale that the rest relies on. Line widths stay in document heights until
 * an edge is drawn, and are then converted for the kind of call that takes them. Fills, seams and
 * strokes hand a curve with a cached profile to separate calls of the context. While `fBounds`
 * holds a value, tracing also grows its boxes, which the caller later uses to place effects.
 */
#include "engine/layer/vector/shape_tracer.h"

#include <algorithm>

#include "base/math/qk_math.h"
#include "base/util/scope_guard.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/layer/vector/stroke_span.h"

namespace {

// `ControlsOf` takes a point with a curvature below this for a corner.
constexpr float kMostCurvatureOfCorner = 0.0011f;
constexpr float kSeamPixels = 1.75f;
constexpr int kBrushSubdivision = 2048;
/// A round cap that travels along a segment would jump between the usual subdivisions.
constexpr int kSubdivisionFactorAtCut = 5;
// Keeps the noise seeds of the repetitions apart: the third one, number 2, is offset by 14.
constexpr int kSeedStepOfRepetition = 7;
// In target pixels. Lines at least this wide keep their widths in `Roughen`.
constexpr float kWidestSketchyPixels = 6;
/// Coordinates beyond this are far outside any target, and sums of them still fit an int.
constexpr float kFarthestPixel = 1e8f;

std::pair<float, float> RangeOf(M_Curve& curve, int segment) {
    std::pair<float, float> range;
    curve.GetSegmentRange(segment, &range.first, &range.second);
    return range;
}

// The caller must keep the returned guard in a variable, because the usual limit comes back as
// soon as the guard is destroyed.
auto LimitSubdivision(XGraphics& g, int limit) {
    const int usual = g.BezierMaxSubdivision();
    g.SetBezierMaxSubdivision(limit);
    return ScopeGuard([&g, usual] { g.SetBezierMaxSubdivision(usual); });
}

}  // namespace

void TracedBounds::Enlarge(float factor) {
    for (QK_BBox* box : {&fAtRest, &fMoved}) {
        // An empty box has no extent to scale, and must stay empty for points added later.
        if (box->IsEmpty())
            continue;
        // Half of the growth goes to each side: a box from 0 to 4 with a factor of 1.25 becomes
        // -0.5 to 4.5.
        const QK_Vector3 growth = box->Extent() * ((factor - 1) / 2);
        box->fMin -= growth;
        box->fMax += growth;
    }
}

void TracedBounds::Widen(float margin) {
    for (QK_BBox* box : {&fAtRest, &fMoved}) {
        // Depth stays as it is, since a margin lies in the layer's plane.
        box->fMin -= QK_Vector3(margin, margin, 0);
        box->fMax += QK_Vector3(margin, margin, 0);
    }
}

// The shape must exist in the mesh, and it is held by reference, so changes made through the
// tracer reach the layer. `fShape` is declared before `fLook`, which is built from it.
ShapeTracer::ShapeTracer(MeshLayer& layer, int shapeID, int docHeight, Purpose purpose, bool forOpenGL)
    : fShape(*layer.fMesh.GetShape(shapeID)),
      fLook(fShape, forOpenGL),
      fNoise(layer),
      fLayer(layer),
      fShapeID(shapeID),
      fDocHeight(float(docHeight)),
      fPurpose(purpose) {}

void ShapeTracer::DrawInto(XGraphics& g, bool compensate) {
    fGraphics = &g;
    fCompensate = compensate;
    // A 2160 pixel high target for a 1080 pixel document at zoom 1 gives 2. With compensation the
    // scale of the current transform takes the zoom's place, so a transform set later would be
    // missed.
    fPixelScale = float(g.Height()) / fDocHeight * (compensate ? g.CurrentScale(false) : g.ViewZoom());
}

float ShapeTracer::EffectEnlargement() const {
    return fLayer.IsShapeStaticBound(&fShape) ? 2.0f : 1.25f;
}

std::optional<QK_Rect> ShapeTracer::GatheredPixels() const {
    QK_Vector2 min;
    QK_Vector2 max;
    fGraphics->GetBBox(&min.x, &min.y, &max.x, &max.y);
    // A minimum beyond the maximum marks a box that gathered nothing.
    if (min.x > max.x)
        return std::nullopt;
    // The clamp precedes the rounding, because a float outside int's range has no valid
    // conversion.
    const auto pixel = [](float value) { return RoundToInt(std::clamp(value, -kFarthestPixel, kFarthestPixel)); };
    return QK_Rect(pixel(min.x), pixel(min.y), pixel(max.x), pixel(max.y));
}

void ShapeTracer::EnableNoise(int seedOffset) {
    // The amplitude is rounded to whole pixels, so less than half a pixel gives no wobble. The
    // seed is summed in 64 bits and then saturated, as a large seed plus the offset could overflow
    // an int.
    fGraphics->EnableBezierNoise(float(RoundToInt(Pixels(fNoise.fAmplitude))), fNoise.fScale,
                                 SaturateToInt(int64_t{fNoise.SeedAt(fLayer.CurFrame())} + seedOffset));
}

// The noise is tied to the control points of frame 0, so that it does not depend on how the curve
// is animated. It must be enabled beforehand, or this does nothing.
void ShapeTracer::AnchorNoise(const M_Curve& curve, int segment) {
    if (fGraphics->IsBezierNoiseOn())
        fGraphics->SetBezierNoiseControlPoints(curve.ControlPointsUntransformed(segment, 0, true).data());
}

BezierControls ShapeTracer::ControlsOf(M_Curve& curve, int segment) const {
    BezierControls controls = curve.ControlPoints(segment, true);
    // Brush stamps are spaced by the parameter, which crawls near a corner. A panel's frame must be even.
    if (fLook.fBrush && curve.GetCurvature(segment)->value < kMostCurvatureOfCorner &&
        curve.GetCurvature(segment + 1)->value < kMostCurvatureOfCorner && fLayer.IsPanelMask()) {
        // The inner points move to a third and two thirds of the straight line between the ends,
        // where the parameter advances evenly. An edge from 0 to 9 gets about 3 and 6.
        controls[1] = controls[0] * 0.6667f + controls[3] * 0.3333f;
        controls[2] = controls[0] * 0.3333f + controls[3] * 0.6667f;
    }
    return controls;
}

// Takes the edge twice: as keyed at the current frame, and by the control points that are really
// drawn.
void ShapeTracer::Measure(const M_Curve& curve, int segment, const BezierControls& controls) {
    if (!fBounds)
        return;
    for (const QK_Vector2 point : curve.ControlPointsUntransformed(segment, fLayer.CurFrame(), true))
        fBounds->fAtRest.AccumulatePoint(QK_Vector3(point));
    for (const QK_Vector2 point : controls)
        fBounds->fMoved.AccumulatePoint(QK_Vector3(point));
}

void ShapeTracer::BeginFill() {
    if (fNoise.fNoisyFills)
        EnableNoise(0);
    fGraphics->BeginShape();
    for (const ShapeEdge& edge : fShape.Edges()) {
        M_Curve* curve = fShape.CurveOf(edge);
        // Dead ends enclose no area. A segment whose line is hidden still belongs to the outline,
        // as only `Stroke` tests for that.
        if (!curve || edge.IsDeadEnd() || curve->IsSegmentDeadEnd(edge.segment))
            continue;
        AnchorNoise(*curve, edge.segment);
        const BezierControls controls = ControlsOf(*curve, edge.segment);
        if (M_Curve* profile = curve->fCachedProfileCurve) {
            const auto [start, end] = RangeOf(*curve, edge.segment);
            fGraphics->AddBezierWithProfile(curve, profile, curve->fProfileRepeat, start, end);
            // `Measure` sees the base curve alone, so this flag tells the caller that the outline
            // may reach beyond the boxes.
            if (fBounds)
                fBounds->fHasProfile = true;
        } else {
            fGraphics->AddBezier(controls.data());
        }
        Measure(*curve, edge.segment, controls);
    }
}

// The noise must last until the shape is ended, and is then cleared for whatever the context draws
// next.
void ShapeTracer::EndFill() {
    fGraphics->EndShape();
    fGraphics->DisableBezierNoise();
}

// Leaves the noise on for the fill that follows, whose `EndFill` turns it off.
void ShapeTracer::CoverSeam(const ShapeEdge& edge) {
    M_Curve* curve = fShape.CurveOf(edge);
    if (!curve || curve->IsSegmentDeadEnd(edge.segment))
        return;
    if (fNoise.fNoisyFills)
        EnableNoise(0);
    AnchorNoise(*curve, edge.segment);
    if (M_Curve* profile = curve->fCachedProfileCurve) {
        const auto [start, end] = RangeOf(*curve, edge.segment);
        const float width = float(fGraphics->Height()) / fDocHeight * kSeamPixels * fPixelScale / fDocHeight;
        // The pen is borrowed for the seam only, and its earlier width is put back.
        const int usualPen = fGraphics->PenWidth();
        fGraphics->SetPenWidth(2);
        fGraphics->DrawBezierThickWithProfile(curve, profile, curve->fProfileRepeat, start, end, width, width, 0, 1);
        fGraphics->SetPenWidth(usualPen);
    } else {
        fGraphics->DrawBezierThick(curve->ControlPoints(edge.segment, true).data(), kSeamPixels, kSeamPixels);
    }
}

ShapeTracer::Widths ShapeTracer::WidthsOf(const M_Curve& curve, int segment) const {
    // Both ends start at the shape's line width. The curve's own widths at its points replace it
    // unless variable widths are off.
    Widths widths(fLook.fLineWidth, fLook.fLineWidth);
    if (fVariableWidths)
        curve.GetSegmentWidths(segment, &widths.first, &widths.second, fLook.fLineWidth);
    return widths;
}

ShapeTracer::Widths ShapeTracer::InPixels(Widths widths, const BezierControls& controls) const {
    if (!fCompensate)
        return {Pixels(widths.first), Pixels(widths.second)};
    // Each end is scaled at its own point, so a line can taper in perspective. A width of 0.01 at
    // a height of 1080 gives 21.6 pixels where the scale is 2, and 10.8 where it is 1.
    const float height = float(fGraphics->Height());
    return {widths.first * height * fGraphics->CurrentScale(false, controls.front()),
            widths.second * height * fGraphics->CurrentScale(false, controls.back())};
}

/// The same in the edit view as in a render, so that a profiled line is seen as wide as it is exported.
ShapeTracer::Widths ShapeTracer::InDrawingUnits(Widths widths, const BezierControls& controls) const {
    // Dividing by the transform's scale cancels it, so that the line does not grow with the layer.
    // At a factor of 2 and a scale of 4, a width of 0.01 becomes 0.005, but 0.02 with
    // compensation.
    const float factor = float(fGraphics->Height()) / fDocHeight;
    const auto convert = [&](float width, QK_Vector2 at) {
        return fCompensate ? width * factor : width * factor / fGraphics->CurrentScale(true, at);
    };
    return {convert(widths.first, controls.front()), convert(widths.second, controls.back())};
}

/// Varies the widths of a thin sketchy line. False when the segment is to be left out of this repetition.
bool ShapeTracer::Roughen(Widths& widths, const BezierControls& controls, int index, int repetition) const {
    // The edit view, and lines that are not both noisy and sketchy, keep their widths and all
    // their segments.
    if (fPurpose != Purpose::FinalRender || !fNoise.fNoisyLines || !fNoise.fSketchy)
        return true;
    if (const auto [start, end] = InPixels(widths, controls); std::max(start, end) >= kWidestSketchyPixels)
        return true;

    // Noise is 0 at whole coordinates, hence the odd steps.
    const float seed = float(fNoise.SeedAt(fLayer.CurFrame()));
    // The repetition, the edge and the seed pick the value, so the same frame leaves out the same
    // segments each time.
    const float chance =
        QK_Math::Noise({float(repetition) * 1.37f + 0.31f, float(index) * 2.71f + 0.57f, seed * 3.17f + 0.43f}, 1, 1);
    // About a third of the segments drop out. With 6 extra lines, a chance of 0.1 gives 6000,
    // whose remainder 0 is below 2, so the segment is skipped. With 1 or 2 extra lines the integer
    // division gives 0 and nothing is skipped.
    if (fNoise.fExtraLines > 0 &&
        PositiveModulo(RoundToInt((chance + 0.5f) * 10000), fNoise.fExtraLines) < fNoise.fExtraLines / 3)
        return false;

    const float shift = float(repetition) + seed;
    const auto vary = [&](float width, QK_Vector2 at) {
        const float noise = QK_Math::Noise({at.x + shift, at.y + shift, shift * 1234}, 1, 1 / fNoise.fScale);
        // Noise of 0.25 turns a width of 0.01 into 0.0075. Noise below -0.5 would make it
        // negative, hence the floor.
        return std::max(0.0f, width * (noise + 0.5f));
    };
    widths = {vary(widths.first, controls.front()), vary(widths.second, controls.back())};
    return true;
}

void ShapeTracer::Stroke(int repetition) {
    if (fNoise.fNoisyLines)
        EnableNoise(kSeedStepOfRepetition * repetition);
    // The width is rounded to whole document pixels before it is scaled, so a target of twice the
    // size gets twice the pen: 0.002 of 1080 gives 2, then 4. Both roundings keep at least one
    // pixel.
    const int docPixels = std::max(1, RoundToInt(fDocHeight * fLook.fLineWidth));
    fGraphics->SetPenWidth(std::max(1, RoundToInt(float(docPixels) * fPixelScale)));

    for (int index = 0; index < fShape.GetNumEdges(); ++index) {
        const ShapeEdge& edge = fShape.Edges()[index];
        // Hidden segments are passed over, but `index` still counts them, so the seeds of the
        // other edges do not shift.
        if (M_Curve* curve = fShape.CurveOf(edge); curve && curve->IsSegmentOn(edge.segment))
            StrokeEdge(index, *curve, repetition);
    }
    fGraphics->SetPenWidth(1);
    fGraphics->DisableBezierNoise();
}

void ShapeTracer::StrokeEdge(int index, M_Curve& curve, int repetition) {
    const int segment = fShape.Edges()[index].segment;
    const BezierControls controls = ControlsOf(curve, segment);
    Widths widths = WidthsOf(curve, segment);
    // A segment that is left out does not count towards the bounds either.
    if (!Roughen(widths, controls, index, repetition))
        return;
    // Measured before the span is tested, so that the boxes cover the whole segment however little
    // of it is visible.
    Measure(curve, segment, controls);
    if (fBounds)
        fBounds->fWidestLine = std::max({fBounds->fWidestLine, widths.first, widths.second});

    const StrokeSpan span(curve, segment);
    if (!span.IsVisible())
        return;
    AnchorNoise(curve, segment);
    // The brush is tested first and handles profiles itself, so a profiled curve with a brush is
    // still stamped.
    if (fLook.fBrush) {
        StrokeWithBrush(index, curve, controls, InPixels(widths, controls), span);
    } else if (M_Curve* profile = curve.fCachedProfileCurve) {
        const auto [start, end] = RangeOf(curve, segment);
        const auto [startWidth, endWidth] = InDrawingUnits(widths, controls);
        fGraphics->DrawBezierThickWithProfile(&curve, profile, curve.fProfileRepeat, start, end, startWidth, endWidth,
                                              span.fFrom, span.fTo);
        if (fBounds)
            fBounds->fHasProfile = true;
    } else {
        StrokePlainly(index, controls, InPixels(widths, controls), span);
    }
}

void ShapeTracer::StrokeWithBrush(int index, M_Curve& curve, const BezierControls& controls, Widths widths,
                                  const StrokeSpan& span) {
    const BrushLook& brush = *fLook.fBrush;
    const auto limit = LimitSubdivision(*fGraphics, kBrushSubdivision);
    // A fixed seed for each edge, such as 6 for edge 2 of shape 4, keeps the stamps in place from
    // frame to frame. A randomizing brush in a final render instead goes on with the numbers that
    // the context was seeded with.
    if (fPurpose == Purpose::EditView || !brush.fRandomize)
        fGraphics->SeedRandomNumber(unsigned(fShapeID + index));

    if (M_Curve* profile = curve.fCachedProfileCurve) {
        const auto [start, end] = RangeOf(curve, fShape.Edges()[index].segment);
        fGraphics->BrushBezierWithProfile(&curve, profile, curve.fProfileRepeat, start, end, widths.first,
                                          widths.second, brush.fAlign, brush.fJitter, brush.fSpacing,
                                          brush.fRandomOrder, span.fFrom, span.fTo);
    } else {
        fGraphics->BrushBezier(controls.data(), widths.first, widths.second, brush.fAlign, brush.fJitter,
                               brush.fSpacing, brush.fRandomOrder, span.fFrom, span.fTo);
    }
}

void ShapeTracer::StrokePlainly(int index, const BezierControls& controls, Widths widths, const StrokeSpan& span) {
    // Only a round cap at a cut needs the finer steps, so other lines are spared their cost.
    const int factor = fLook.fRoundCaps && span.IsCut() ? kSubdivisionFactorAtCut : 1;
    const auto limit = LimitSubdivision(*fGraphics, fGraphics->BezierMaxSubdivision() * factor);
    fGraphics->SetSpecialBezierOptions(span.Ends(fShape, index, fLook.fRoundCaps));
    fGraphics->DrawBezierThick(controls.data(), widths.first, widths.second, span.fFrom, span.fTo);
    // These options stay with the context, and the next curve has ends of its own.
    fGraphics->SetSpecialBezierOptions({});
}

// `fBounds` must hold a value, as it is written without a test. Edges with hidden lines count as
// well, and a profile contributes just its base curve.
void ShapeTracer::GatherStrokes() {
    fGraphics->EnableEdgeGathering(false);
    fGraphics->BeginShape();  // Never ended, so nothing is filled.
    for (const ShapeEdge& edge : fShape.Edges()) {
        if (const M_Curve* curve = fShape.CurveOf(edge)) {
            fGraphics->AddBezier(curve->ControlPoints(edge.segment, true).data());
            const auto [start, end] = WidthsOf(*curve, edge.segment);
            fBounds->fWidestLine = std::max({fBounds->fWidestLine, start, end});
        }
    }
    fGraphics->EnableEdgeGathering(true);
}
