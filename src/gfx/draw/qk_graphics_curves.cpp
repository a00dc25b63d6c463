// Thin curves, thick strokes and their caps.

#include <algorithm>
#include <cmath>

#include "base/util/scope_guard.h"
#include "gfx/draw/qk_graphics.h"

namespace {

/// Thinner strokes would fall between the pixels when they have no anti-aliased rim.
constexpr float kThinnestAliasedStroke = 1.5f;
/// What the anti-aliased rim adds to the width of a shape.
constexpr float kRimWidth = 1.0f;
/// How far a stroke reaches back over the one before it, to hide the seam that exact coverage would leave.
constexpr float kSeamOverlap = 0.7f;

/// Calls `chord(index, from, to)`, in pixels, for the visible part of each step of a curve.
template <class Chord>
void ForEachVisibleChord(const HomogeneousCurve& curve, int count, Chord&& chord) {
    ForEachHomogeneousStep(curve, count, [&](int index, HomogeneousPoint from, HomogeneousPoint to) {
        if (CutAtViewerPlane(from, to))
            chord(index, from.Projected(), to.Projected());
    });
}

}  // namespace

void QK_Graphics::DrawBezier(const QK_Vector2* points) {
    const float pen = static_cast<float>(fPenWidth);
    if (fPenWidth >= 2) {
        DrawBezierThick(points, pen, pen);
        return;
    }
    const HomogeneousCurve curve = ToHomogeneous(points);
    if (SmallestW(curve) < 0) {
        DrawCutBezier(curve);
        return;
    }
    const BezierCurve pixels = Projected(curve);
    GrowBBox(pixels, pen);
    _DrawBezier(pixels.data());
}

void QK_Graphics::DrawCutBezier(const HomogeneousCurve& curve) {
    ForEachVisibleChord(curve, fBezierMaxSubdivision, [this](int, QK_Vector2 from, QK_Vector2 to) {
        GrowBBox(from, 0.0f);
        GrowBBox(to, 0.0f);
        _DrawLine(from.x, from.y, to.x, to.y, kNoCurveParameter, kNoCurveParameter);
    });
}

void QK_Graphics::_DrawBezier(const QK_Vector2* points) {
    if (fPenWidth > 1) {
        const float pen = static_cast<float>(fPenWidth);
        _DrawBezierThick(points, pen, pen, kWholeCurveStart, kWholeCurveEnd);
        return;
    }
    if (!fClipRect.Intersects(BezierPixelBounds(points)))
        return;
    const int chords = BezierChordCount(points, fBezierTolerance, fBezierMaxSubdivision);
    ForEachChord(points, chords, [this](QK_Vector2 from, QK_Vector2 to, float, float) {
        _DrawLine(from.x, from.y, to.x, to.y, kNoCurveParameter, kNoCurveParameter);
    });
}

void QK_Graphics::DrawBezierThick(const QK_Vector2* points, float startWidth, float endWidth, float t0, float t1) {
    if (!fExternalRaster && fSmoothing) {
        startWidth = std::max(startWidth - kRimWidth, 0.0f);
        endWidth = std::max(endWidth - kRimWidth, 0.0f);
    } else if (!fExternalRaster && startWidth < kThinnestAliasedStroke && endWidth < kThinnestAliasedStroke) {
        DrawThinAliasedBezier(points, startWidth, endWidth, t0, t1);
        return;
    }

    const HomogeneousCurve curve = ToHomogeneous(points);
    if (std::ranges::all_of(curve, [](const HomogeneousPoint& point) { return point.w < 0; }))
        return;
    if (SmallestW(curve) < 0) {
        StrokeCutBezier(curve, startWidth, endWidth);
        return;
    }
    const BezierCurve pixels = Projected(curve);
    GrowBBox(pixels, std::max(startWidth, endWidth));
    _DrawBezierThick(pixels.data(), startWidth, endWidth, t0, t1);
}

/// A stroke too thin to be drawn without smoothing is widened, so as not to fall between the pixels; one thinner than a
/// pixel is also faded by its share of a pixel, so that it shows about as faint as a smoothed render draws it: a line
/// of a third of a pixel, such as a balloon's outline in a text scaled down, is a light line, not a black one.
void QK_Graphics::DrawThinAliasedBezier(const QK_Vector2* points, float startWidth, float endWidth, float t0,
                                        float t1) {
    const rgb_color color = fColor;
    SetColor(FadedToWidth(startWidth, endWidth));
    DrawBezierThick(points, kThinnestAliasedStroke, kThinnestAliasedStroke, t0, t1);
    SetColor(color);
}

rgb_color QK_Graphics::FadedToWidth(float startWidth, float endWidth) const {
    const float share = std::clamp((startWidth + endWidth) / 2, 0.0f, 1.0f);
    return {fColor.r, fColor.g, fColor.b, uint8_t(std::lround(float(fColor.a) * share))};
}

/// Strokes what shows of a curve that passes behind the viewer: each visible run whole, and without caps.
void QK_Graphics::StrokeCutBezier(const HomogeneousCurve& curve, float startWidth, float endWidth) {
    const ScopedValue smoothing(fSmoothing, fSmoothing || fExternalRaster);
    const ScopedValue rowFiller(fExternalRaster, false);
    const float startHalf = std::max(startWidth * 0.5f - kRimWidth, 0.0f);
    const float endHalf = std::max(endWidth * 0.5f - kRimWidth, 0.0f);
    const int count = fBezierMaxSubdivision;

    std::vector<StrokeRib> ribs;
    int nextIndex = -1;
    ForEachVisibleChord(curve, count, [&](int index, QK_Vector2 from, QK_Vector2 to) {
        const float half = QK_Math::Slerp(StepParameter(index, count - 1), startHalf, endHalf);
        const QK_Vector2 offset = (to - from).GetOrthogonal().Norm() * half;
        if (index != nextIndex) {
            FillRibs(ribs);
            ribs = {{from + offset, from - offset, StepParameter(index, count)}};
        }
        nextIndex = index + 1;
        ribs.push_back({to + offset, to - offset, StepParameter(nextIndex, count)});
        GrowBBox(from, half);
        GrowBBox(to, half);
    });
    FillRibs(ribs);
}

void QK_Graphics::_DrawBezierThick(const QK_Vector2* points, float startWidth, float endWidth, float t0, float t1) {
    const float backtrack = fExternalRaster ? kSeamOverlap : 0.0f;
    // The anti-aliased rim widens the stroke by its width. Without smoothing there is no rim, and a stroke narrower
    // than a pixel would fall between two rows.
    const auto core = [&](float width) {
        if (fExternalRaster)
            return width;
        return fSmoothing || width <= 0 ? width - kRimWidth : std::max(width, 1.0f);
    };
    if (!BuildStroke(points, core(startWidth), core(endWidth), t0, t1, backtrack))
        return;
    if (fStroke.HasBody())
        FillRibs(fStroke.Ribs());
    FillStrokeCaps();
}

bool QK_Graphics::BuildStroke(const QK_Vector2* points, float startWidth, float endWidth, float t0, float t1,
                              float backtrack) {
    const float reach = std::max({startWidth, endWidth, 0.0f}) * 0.5f + NoiseMargin();
    if (!std::all_of(points, points + 4, [](const QK_Vector2& point) { return point.IsFinite(); }) ||
        !fImage.Bounds().Intersects(BezierPixelBounds(points, reach + kRimWidth)))
        return false;
    return fStroke.Build(
        {points, startWidth, endWidth, t0, t1, fBezierOptions, fBezierTolerance, fBezierMaxSubdivision, backtrack});
}

/// Both sides carry the ribs' parameters, so that noise moves them together.
void QK_Graphics::FillRibs(const std::vector<StrokeRib>& ribs) {
    if (ribs.empty())
        return;
    BeginShape();
    AddPixelEdge(ribs.front().right, ribs.front().left, ribs.front().t, ribs.front().t);
    for (size_t i = 1; i < ribs.size(); ++i)
        AddPixelEdge(ribs[i - 1].left, ribs[i].left, ribs[i - 1].t, ribs[i].t);
    AddPixelEdge(ribs.back().left, ribs.back().right, ribs.back().t, ribs.back().t);
    for (size_t i = ribs.size() - 1; i > 0; --i)
        AddPixelEdge(ribs[i].right, ribs[i - 1].right, ribs[i].t, ribs[i - 1].t);
    EndShape();
}

void QK_Graphics::FillStrokeCaps() {
    const auto fillCap = [this](const StrokeRib& rib) {
        GrowBBox(rib.Center(), rib.Radius());
        FillPixelCircle(rib.Center(), rib.Radius());
    };
    if (fStroke.HasStartCap())
        fillCap(fStroke.Ribs().front());
    if (fStroke.HasEndCap())
        fillCap(fStroke.Ribs().back());
}

void QK_Graphics::DrawEndCap(QK_Vector2 center, float width) {
    if (const std::optional<QK_Vector2> pixel = Project(center.x, center.y))
        FillPixelCircle(*pixel, width * 0.5f);
}

void QK_Graphics::DrawEndCap(const QK_Vector2* points, float t, float width, float) {
    const HomogeneousCurve curve = ToHomogeneous(points);
    if (SmallestW(curve) < 0)
        return;
    const QK_Vector2 center = QK_Math::BezierPoint(t, Projected(curve).data());
    FillPixelCircle(fNoiseCurveSet ? Displaced(center, t) : center, width * 0.5f);
}

bool QK_Graphics::IsBezierStraight(const QK_Vector2* points) {
    constexpr float kShortHandle = 0.05f;  // as a share of the squared chord
    constexpr float kAlignedCosine = 0.99f;
    const QK_Vector2 chord = points[3] - points[0];
    const auto leg = [points](int i) { return points[i + 1] - points[i]; };
    const auto isShort = [&](int i) { return leg(i).SquaredMag() < kShortHandle * chord.SquaredMag(); };
    const auto isAligned = [&](int i) { return leg(i).Norm().Dot(chord.Norm()) > kAlignedCosine; };
    return chord.SquaredMag() < kEpsilon || (isShort(0) && isShort(2)) ||
           (isAligned(0) && isAligned(1) && isAligned(2));
}
