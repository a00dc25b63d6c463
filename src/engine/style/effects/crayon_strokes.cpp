/*
 * Scatters random curves whose ends lie in the opaque part of a shape. CountFor turns the shape's
 * area into a number of attempts; Scatter picks a start for each, has FindEnd look for an end near
 * it, and hands the curve to a callback that does the drawing. The graphics and the random
 * generator are held by reference and must outlive the object.
 */
#include "engine/style/effects/crayon_strokes.h"

#include <algorithm>

#include "base/math/qk_random_number_generator.h"
#include "engine/style/effects/effect_support.h"
#include "gfx/draw/qk_graphics.h"

// The order in which random numbers are drawn is part of how a stored seed looks.

namespace {

/// Of the mean of the box's width and height.
constexpr float kReachFraction = 0.25f;
constexpr float kStrokesPerCovering = 3;
/// Far more than any sensible setting gives; a hairline width from a file would otherwise draw for hours.
constexpr float kMostStrokes = 100000;

}  // namespace

// An unset box gets size 0 and so reach 0, for which CountFor returns 0. The reach is computed
// from fSize, which must therefore stay declared before it. A box of 4 by 2 has a reach of 3 *
// 0.25 = 0.75.
CrayonStrokes::CrayonStrokes(const QK_Graphics& g, const QK_BBox& box, const QK_Rect& window,
                             QK_RandomNumberGenerator& random)
    : fGraphics(g),
      fRandom(random),
      fWindow(window),
      fCorner(box.fMin.XY()),
      fSize(box.IsUnset() ? QK_Vector2() : box.Extent().XY()),
      fReach((fSize.x + fSize.y) / 2 * kReachFraction) {}

int CrayonStrokes::CountFor(float lineWidth, float density) const {
    const float count = fSize.x * fSize.y / (lineWidth * fReach) * density * kStrokesPerCovering;
    return std::isfinite(count) ? TruncateToInt(std::min(count, kMostStrokes)) : 0;
}

// The order of the tests matters: only a pixel within the window may index `interior`, whose first
// pixel is the window's top left corner.
bool CrayonStrokes::IsInside(QK_Vector2 point, const QK_image& interior) const {
    QK_Point pixel;
    return fGraphics.WorldToScreen(point, pixel) && fWindow.Contains(pixel) &&
           interior.Row32(pixel.y - fWindow.top)[pixel.x - fWindow.left].a >= kHalfOpaque;
}

// How many random numbers this uses depends on the shape, since it stops at the first end that
// lies inside. The spread scales each axis by itself: kPen reaches 2 along x but 0.1 along y, for
// nearly level strokes.
std::optional<QK_Vector2> CrayonStrokes::FindEnd(QK_Vector2 start, int tries, const QK_image& interior,
                                                 const Hand& hand) {
    for (int i = 0; i < tries; ++i) {
        QK_Vector2 end = start;
        end.x += hand.fSpread.x * fRandom.FRandomSgn() * fReach;
        end.y += hand.fSpread.y * fRandom.FRandomSgn() * fReach;
        if (IsInside(end, interior))
            return end;
    }
    return std::nullopt;
}

void CrayonStrokes::Scatter(int count, const QK_image& interior, const Hand& hand,
                            const std::function<void(const QK_Vector2*)>& draw) {
    for (int i = 0; i < count; ++i) {
        QK_Vector2 start = fCorner;
        start.x += fRandom.FRandom() * fSize.x;
        start.y += fRandom.FRandom() * fSize.y;
        const auto end = IsInside(start, interior) ? FindEnd(start, count, interior, hand) : std::nullopt;
        if (!end)
            continue;

        // The inner points lie at thirds of the stroke and are pushed sideways independently. They
        // are not tested against `interior`, so the middle of a curve may leave the shape.
        const QK_Vector2 along = *end - start;
        const QK_Vector2 aside = along.GetOrthogonal() * hand.fBend;
        QK_Vector2 points[] = {start, start + along * 0.333f, start + along * 0.667f, *end};
        points[1] += aside * fRandom.FRandomSgn();
        points[2] += aside * fRandom.FRandomSgn();
        // `points` is a local array, valid only during the call.
        draw(points);
    }
}
