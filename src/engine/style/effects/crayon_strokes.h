#pragma once

#include <functional>
#include <optional>

#include "base/math/qk_bbox.h"
#include "base/math/qk_rect.h"

class QK_Graphics;
class QK_RandomNumberGenerator;
struct QK_image;

/// Scatters short, slightly bent curves over a shape.
class CrayonStrokes {
public:
    /// How strokes lie, in multiples of their usual reach.
    struct Hand {
        QK_Vector2 fSpread;
        float fBend;  ///< Over the stroke's length.
    };
    static constexpr Hand kScribble = {{1, 1}, 0.25f};
    static constexpr Hand kPen = {{2, 0.1f}, 0.05f};

    /// `box` is the shape's in drawing space, and `window` its pixels in the target of `g`.
    CrayonStrokes(const QK_Graphics& g, const QK_BBox& box, const QK_Rect& window, QK_RandomNumberGenerator& random);

    /// How many strokes of this width cover the box `density` times or so.
    int CountFor(float lineWidth, float density) const;
    /// Tries `count` strokes, and hands over the four control points of those whose ends both lie where `interior`,
    /// an image of the window, is at least half opaque.
    void Scatter(int count, const QK_image& interior, const Hand& hand,
                 const std::function<void(const QK_Vector2* points)>& draw);

private:
    bool IsInside(QK_Vector2 point, const QK_image& interior) const;
    std::optional<QK_Vector2> FindEnd(QK_Vector2 start, int tries, const QK_image& interior, const Hand& hand);

    const QK_Graphics& fGraphics;
    QK_RandomNumberGenerator& fRandom;
    const QK_Rect fWindow;
    const QK_Vector2 fCorner;
    const QK_Vector2 fSize;
    const float fReach;
};
