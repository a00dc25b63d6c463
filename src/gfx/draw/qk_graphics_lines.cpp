// Straight lines.

#include <algorithm>

#include "gfx/draw/aa_line_drawer.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/raster/line_walk.h"
#include "gfx/raster/pixel_coordinates.h"

namespace {

/// Lines that lie further than this beyond one side of the clip rectangle are dropped, whatever the pen.
constexpr int kLineCullMargin = 16;

/// Cuts a line to a rectangle. Rounding on a very long line can leave an end outside, so they are put back.
bool ClipLine(const QK_Rect& clip, QK_Point& from, QK_Point& to) {
    // Both points are changed in place, even when the result is false, so callers pass copies that
    // they can spare.
    from = LimitPixel(from.x, from.y);
    to = LimitPixel(to.x, to.y);
    if (!clip.IsNormal() || !clip.Clip(from, to))
        return false;
    for (QK_Point* end : {&from, &to})
        end->Set(std::clamp(end->x, clip.left, clip.right), std::clamp(end->y, clip.top, clip.bottom));
    return true;
}

}  // namespace

// fPen holds coordinates from before the transform; the pen of _LineTo is fPenPixel, which is in
// pixels. The two move independently.
void QK_Graphics::LineTo(float x, float y) {
    DrawLine(fPen.x, fPen.y, x, y);
    fPen.Set(x, y);
}

void QK_Graphics::DrawLine(float x0, float y0, float x1, float y1) {
    HomogeneousPoint from = ToHomogeneous(x0, y0);
    HomogeneousPoint to = ToHomogeneous(x1, y1);
    // A line with neither w negative needs no cut. Otherwise it is dropped if both ends lie on the
    // same side of the viewer plane, and if not, the cut shortens it to the part in front, so that
    // both ends can be projected.
    if ((from.w < 0 || to.w < 0) && (from.IsInFront() == to.IsInFront() || !CutAtViewerPlane(from, to)))
        return;
    const QK_Vector2 start = from.Projected();
    const QK_Vector2 end = to.Projected();
    _DrawLine(start.x, start.y, end.x, end.y, kNoCurveParameter, kNoCurveParameter);
}

void QK_Graphics::HLine(int x1, int x2, int y) {
    DrawLine(static_cast<float>(x1), static_cast<float>(y), static_cast<float>(x2), static_cast<float>(y));
}

void QK_Graphics::VLine(int y1, int y2, int x) {
    DrawLine(static_cast<float>(x), static_cast<float>(y1), static_cast<float>(x), static_cast<float>(y2));
}

void QK_Graphics::FrameRect(QK_Rect rect) {
    HLine(rect.left, rect.right, rect.top);
    HLine(rect.left, rect.right, rect.bottom);
    VLine(rect.top, rect.bottom, rect.left);
    VLine(rect.top, rect.bottom, rect.right);
}

void QK_Graphics::DrawFatLine(float width, float x0, float y0, float x1, float y1) {
    DrawFatLine2(width, width, x0, y0, x1, y1);
}

void QK_Graphics::DrawFatLine2(float startWidth, float endWidth, float x0, float y0, float x1, float y1) {
    const QK_Vector2 from(x0, y0);
    const QK_Vector2 to(x1, y1);
    // The inner points lie on the line itself, at a quarter and three quarters of the way, so the
    // curve stays straight: from 0 to 8 they are 2 and 6. This gives lines the tapering and caps
    // of DrawBezierThick.
    const BezierCurve curve = {from, (from * 3.0f + to) / 4.0f, (from + to * 3.0f) / 4.0f, to};
    DrawBezierThick(curve.data(), startWidth, endWidth);
}

/// Also true of a line that is not finite.
bool QK_Graphics::IsLineOutside(float x0, float y0, float x1, float y1) const {
    // Each axis is tested alone, and both ends must lie beyond the same side. With a clip edge at
    // 0, a line whose ends are both at -17 is dropped and one at -16 is kept. A line that passes a
    // corner diagonally may get through, and is left to the exact clipping.
    const auto beyond = [](float a, float b, int low, int high) {
        return !std::isfinite(a) || !std::isfinite(b) || std::max(a, b) < static_cast<float>(low - kLineCullMargin) ||
               std::min(a, b) > static_cast<float>(high + kLineCullMargin);
    };
    return beyond(x0, x1, fClipRect.left, fClipRect.right) || beyond(y0, y1, fClipRect.top, fClipRect.bottom);
}

void QK_Graphics::_DrawLine(float x0, float y0, float x1, float y1, float t0, float t1) {
    // Noise moves the ends before the test below, so that a line is judged by where it will really
    // be drawn. The parameters tell Displaced where on a curve the ends lie.
    const QK_Vector2 from = Displaced({x0, y0}, t0);
    const QK_Vector2 to = Displaced({x1, y1}, t1);
    if (IsLineOutside(from.x, from.y, to.x, to.y))
        return;
    if (fSmoothing) {
        _DrawAALine(from.x, from.y, to.x, to.y);
        return;
    }
    // _LineTo starts at fPenPixel, so drawing any unsmoothed line also moves the pixel pen.
    fPenPixel = RoundToPixel(from);
    _LineTo(RoundToPixel(to.x), RoundToPixel(to.y));
}

void QK_Graphics::_LineTo(int x, int y) {
    const QK_Point from = fPenPixel;
    // _DrawLine never gets here with smoothing on, since it passes its fractional ends on
    // directly. This branch serves direct calls, which start from a whole pixel.
    if (fSmoothing) {
        const QK_Vector2 start = ToVector(from);
        _DrawAALine(start.x, start.y, static_cast<float>(x), static_cast<float>(y));
    } else if (fPenWidth >= 2) {
        _DrawThickLine(from.x, from.y, x, y);
    } else {
        DrawThinLine(from, {x, y});
    }
    // The pen moves to the end as given, even if the line was clipped or dropped, so that the next
    // line joins on at the right place.
    fPenPixel.Set(x, y);
}

void QK_Graphics::DrawThinLine(QK_Point from, QK_Point to) {
    if (!ClipLine(fClipRect, from, to))
        return;
    // Level and upright lines become one rectangle fill. The others are walked pixel by pixel.
    if (from.y == to.y) {
        _HLine(from.x, to.x, from.y);
    } else if (from.x == to.x) {
        _VLine(from.y, to.y, from.x);
    } else {
        Touch(RectSpanning(from, to));
        WithPixelType(fImage, [&]<class Pixel>(Pixel) {
            const Pixel color = PackedColor<Pixel>();
            // Nothing checks the pixels here. The writes stay inside the image because ClipLine
            // has put both ends within fClipRect.
            WalkLine(from, to, [&](QK_Point pixel) { RowOf<Pixel>(fImage, pixel.y)[pixel.x] = color; });
        });
    }
}

void QK_Graphics::_DrawThickLine(int x0, int y0, int x1, int y1) {
    // The square pen reaches this far before and after the pixel that it stands on, and stays inside the clipping.
    const int pen = std::clamp(fPenWidth, 1, kMaxPixelCoordinate);
    // A pen of 4 reaches 2 before and 1 after its pixel, a pen of 5 reaches 2 each way.
    const int before = pen / 2;
    const int after = pen - 1 - before;
    // Where the centre may stand: with a clip from 0 to 99, a pen of 4 keeps it between 2 and 98.
    // If the clip is narrower than the pen, this rectangle is not normal and ClipLine refuses the
    // line.
    const QK_Rect centers(fClipRect.left + before, fClipRect.top + before, fClipRect.right - after,
                          fClipRect.bottom - after);
    QK_Point from(x0, y0);
    QK_Point to(x1, y1);
    if (!ClipLine(centers, from, to))
        return;
    if (from == to) {
        FillPixels(RectSpanning(from, to));
        return;
    }
    WalkLine(from, to, [&](QK_Point center) {
        const QK_Rect square(center.x - before, center.y - before, center.x + after, center.y + after);
        FillPixels({square.left, square.top, square.right, square.top});
        FillPixels({square.left, square.bottom, square.right, square.bottom});
        FillPixels({square.left, square.top, square.left, square.bottom});
        FillPixels({square.right, square.top, square.right, square.bottom});
    });
}

void QK_Graphics::_DrawAALine(float x0, float y0, float x1, float y1) {
    // _LineTo comes here without having tested the line, so the test of _DrawLine is repeated.
    if (IsLineOutside(x0, y0, x1, y1))
        return;
    if (fPenWidth > 1)
        _DrawAAThickLine(x0, y0, x1, y1);
    else
        Touch(AALineDrawer(fImage, fClipRect, fColor).Draw({x0, y0}, {x1, y1}));
}

/// The hexagon that a square pen sweeps.
void QK_Graphics::_DrawAAThickLine(float x0, float y0, float x1, float y1) {
    if (IsLineOutside(x0, y0, x1, y1))
        return;
    QK_Vector2 a(x0, y0);
    QK_Vector2 b(x1, y1);
    // Ordering the ends from left to right leaves only two outlines to choose between below.
    if (b.x < a.x)
        std::swap(a, b);
    const float low = static_cast<float>(fPenWidth) * -0.5f;
    // The corners span one pixel less than the pen, from -2 to 1 for a pen of 4, because the
    // anti-aliased rim adds that pixel back.
    const float high = -low - 1.0f;
    const QK_Vector2 leftTop(low, low);
    const QK_Vector2 rightTop(high, low);
    const QK_Vector2 rightBottom(high, high);
    const QK_Vector2 leftBottom(low, high);
    // When the line runs down the screen, its long sides join the right top and left bottom
    // corners of the two squares. When it is level or runs up, they join the left top and right
    // bottom corners.
    if (b.y > a.y)
        FillPixelPolygon({a + leftTop, a + rightTop, b + rightTop, b + rightBottom, b + leftBottom, a + leftBottom});
    else
        FillPixelPolygon({a + leftTop, b + leftTop, b + rightTop, b + rightBottom, a + rightBottom, a + leftBottom});
}

void QK_Graphics::_HLine(int x1, int x2, int y) {
    FillPixels(RectSpanning({x1, y}, {x2, y}));
}

void QK_Graphics::_VLine(int y1, int y2, int x) {
    FillPixels(RectSpanning({x, y1}, {x, y2}));
}

// Clips for its callers, so they may pass rectangles that reach outside. Edges are inclusive, and
// the pixels are overwritten without blending, so a caller with a translucent colour needs another
// way to paint.
void QK_Graphics::FillPixels(QK_Rect pixels) {
    pixels = fClipRect.Intersection(pixels);
    if (!pixels.IsNormal())
        return;
    Touch(pixels);
    WithPixelType(fImage, [&]<class Pixel>(Pixel) {
        for (int y = pixels.top; y <= pixels.bottom; ++y)
            std::fill_n(RowOf<Pixel>(fImage, y) + pixels.left, pixels.Width(), PackedColor<Pixel>());
    });
}
