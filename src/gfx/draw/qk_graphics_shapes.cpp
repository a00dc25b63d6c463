// Building the outline of a shape. Edges go to the rows of an EdgeTable or, for the external rasterizer, into a list
// from which rows are made only when they are needed.

#include <algorithm>

#include "base/util/scope_guard.h"
#include "gfx/draw/coverage_rasterizer.h"
#include "gfx/draw/edge_table.h"
#include "gfx/draw/qk_graphics.h"

void QK_Graphics::BeginShape() {
    fRows->Clear();
    fOutline.clear();
    ResetOutline(fExternalRaster);
}

void QK_Graphics::ResetOutline(bool collectCurves) {
    fCollectingCurves = collectCurves;
    fCurves.clear();
    fCrossedViewerPlane = false;
    fPlaneCrossings.clear();
}

void QK_Graphics::AddLine(const QK_Vector2* ends, float ta, float tb) {
    AddLine(ends[0], ends[1], ta, tb);
}

void QK_Graphics::AddLine(QK_Vector2 a, QK_Vector2 b, float ta, float tb) {
    const HomogeneousPoint from = ToHomogeneous(a.x, a.y);
    const HomogeneousPoint to = ToHomogeneous(b.x, b.y);
    NoteHiddenEnd(from);
    AddCutEdge(from, to, ta, tb);
    NoteHiddenEnd(to);
}

void QK_Graphics::AddBezier(const QK_Vector2* points) {
    if (fCollectingCurves) {
        fCurves.push_back({ToCurve(points), fNoiseCurve});
        return;
    }
    const HomogeneousCurve curve = ToHomogeneous(points);
    if (SmallestW(curve) >= kEpsilon) {
        const BezierCurve pixels = Projected(curve);
        GrowBBox(pixels, static_cast<float>(fPenWidth));
        _AddBezier(pixels.data());
        return;
    }

    fCrossedViewerPlane = true;
    const int count = fBezierMaxSubdivision;
    NoteHiddenEnd(curve.front());
    ForEachHomogeneousStep(curve, count, [&](int index, const HomogeneousPoint& from, const HomogeneousPoint& to) {
        AddCutEdge(from, to, StepParameter(index, count), StepParameter(index + 1, count));
    });
    NoteHiddenEnd(curve.back());
}

/// Adds what lies in front of the viewer plane, and notes where the edge crosses it.
void QK_Graphics::AddCutEdge(HomogeneousPoint from, HomogeneousPoint to, float tFrom, float tTo) {
    const bool fromHidden = !from.IsInFront();
    const bool toHidden = !to.IsInFront();
    fCrossedViewerPlane |= fromHidden || toHidden;
    if (!CutAtViewerPlane(from, to))
        return;
    const QK_Vector2 start = from.Projected();
    const QK_Vector2 end = to.Projected();
    if (fromHidden || toHidden)
        TogglePlaneCrossing(fromHidden ? start : end);
    for (const QK_Vector2& pixel : {start, end})
        GrowBBox(pixel, static_cast<float>(fPenWidth) * 0.5f + NoiseMargin());
    AddPixelEdge(start, end, tFrom, tTo);
}

/// A curve that stays ahead of the eye is added uncut, even where it is behind the viewer plane. Where such a curve
/// meets one that was cut, it leaves a loose end; between two cut neighbours the two notes cancel.
void QK_Graphics::NoteHiddenEnd(const HomogeneousPoint& end) {
    if (!end.IsInFront() && end.w >= kEpsilon)
        TogglePlaneCrossing(end.Projected());
}

void QK_Graphics::TogglePlaneCrossing(QK_Vector2 pixel) {
    if (pixel.IsFinite() && std::erase(fPlaneCrossings, pixel) == 0)
        fPlaneCrossings.push_back(pixel);
}

void QK_Graphics::FlushCurves() {
    if (!fCollectingCurves)
        return;
    fCollectingCurves = false;
    ChainCurves(fCurves);
    for (size_t i = 0; i < fCurves.size(); ++i) {
        if (fBezierNoise && fNoiseCurveSet)
            fNoiseCurve = fCurves[i].noiseCurve;
        AddCollectedCurve(fCurves[i], i > 0 && !CurveEndsMeet(fCurves[i - 1].points[3], fCurves[i].points[0]));
    }
}

void QK_Graphics::AddCollectedCurve(const ShapeCurve& curve, bool /*startsContour*/) {
    AddBezier(curve.points.data());
}

void QK_Graphics::_AddBezier(const QK_Vector2* points) {
    if (!fExternalRaster) {
        // A curve still crosses the rows whose centres lie half a pixel beyond it.
        const QK_Rect bounds = BezierPixelBounds(points, NoiseMargin() + 1.0f);
        if (bounds.bottom < fClipRect.top || bounds.top > fClipRect.bottom)
            return;
    }
    const int chords = BezierChordCount(points, fBezierTolerance, fBezierMaxSubdivision);
    ForEachChord(points, chords, [this](QK_Vector2 from, QK_Vector2 to, float tFrom, float tTo) {
        AddPixelEdge(from, to, tFrom, tTo);
    });
}

void QK_Graphics::AddPixelEdge(QK_Vector2 from, QK_Vector2 to, float tFrom, float tTo) {
    const QK_Vector2 ends[] = {from, to};
    _AddLine(ends, tFrom, tTo);
}

void QK_Graphics::_AddLine(const QK_Vector2* ends, float ta, float tb) {
    // Most outlines have no noise: their ends are taken as they are, without a call for each.
    const QK_Vector2 from = fBezierNoise ? Displaced(ends[0], ta) : ends[0];
    const QK_Vector2 to = fBezierNoise ? Displaced(ends[1], tb) : ends[1];
    // A finite coordinate less itself is 0; an infinite one, or one that is not a number, gives one that is not.
    if ((from.x - from.x) + (from.y - from.y) + (to.x - to.x) + (to.y - to.y) != 0.0f)
        return;
    if (UsesCoverageRaster())
        fOutline.push_back({from, to});
    else
        AddRowEdge(from, to);
}

void QK_Graphics::AddRowEdge(QK_Vector2 from, QK_Vector2 to) {
    if (std::max(from.y, to.y) < static_cast<float>(fClipRect.top - 1) ||
        std::min(from.y, to.y) > static_cast<float>(fClipRect.bottom + 1))
        return;
    if (fSmoothing && (fDrawMode & kDrawNormal) && fMask.Shows()) {
        // The anti-aliased rim; a single pass would be too faint beside the solid fill.
        const ScopedValue thinPen(fPenWidth, 1);
        _DrawAALine(from.x, from.y, to.x, to.y);
        _DrawAALine(from.x, from.y, to.x, to.y);
    }
    fRows->AddEdge(from, to, fClipRect, fSmoothing);
}

/// Whether the held edges form closed contours, which spares counting the crossings of their rows.
bool QK_Graphics::IsOutlineLooped() const {
    size_t start = 0;
    for (size_t i = 0; i < fOutline.size(); ++i) {
        if (i + 1 < fOutline.size() && fOutline[i].to == fOutline[i + 1].from)
            continue;
        if (fOutline[i].to != fOutline[start].from)
            return false;
        start = i + 1;
    }
    return true;
}

bool QK_Graphics::EndShape() {
    FlushCurves();
    const bool cut = fPlaneCrossings.size() >= 2;
    for (size_t i = 1; i < fPlaneCrossings.size(); i += 2)
        AddPixelEdge(fPlaneCrossings[i - 1], fPlaneCrossings[i]);

    // The pieces of a cut outline are out of order, which only the rows can bear.
    const bool coverage = UsesCoverageRaster() && !fOutline.empty() && !cut;
    if (!coverage) {
        const ScopedValue smoothing(fSmoothing, true);
        for (const OutlineEdge& edge : fOutline)
            AddRowEdge(edge.from, edge.to);
    } else if (fDrawMode != kDrawNormal || fMask.WritesShown() || !IsOutlineLooped()) {
        for (const OutlineEdge& edge : fOutline)
            fRows->AddEdge(edge.from, edge.to, fClipRect, fSmoothing);
    }
    const bool closed = fCrossedViewerPlane || !HasOpenRow();

    FillByDrawMode(coverage);
    fOutline.clear();
    if (coverage && fGapFilling && fDrawMode == kDrawNormal)
        FillGaps();
    return closed;
}

bool QK_Graphics::HasOpenRow() const {
    return fRows->HasOddRow(fImage.height - 2);
}

void QK_Graphics::FillGaps() {
    if (fCurves.empty())
        return;
    fGapCurves.swap(fCurves);  // each stroke is a shape, and begins by emptying fCurves
    for (const ShapeCurve& curve : fGapCurves) {
        if (fBezierNoise && fNoiseCurveSet)
            fNoiseCurve = curve.noiseCurve;
        if (curve.tag == ShapeCurve::kPlain)
            DrawBezierThick(curve.points.data(), 1.0f, 1.0f);
    }
}

void QK_Graphics::FillPixelPolygon(std::initializer_list<QK_Vector2> corners) {
    BeginShape();
    for (size_t i = 0; i < corners.size(); ++i)
        AddPixelEdge(corners.begin()[i], corners.begin()[(i + 1) % corners.size()]);
    EndShape();
}
