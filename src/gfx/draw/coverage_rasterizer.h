#pragma once

#include <memory>
#include <span>

#include "base/math/qk_vector2.h"
#include "gfx/image/qk_image.h"

/// A straight edge in pixels.
struct OutlineEdge {
    QK_Vector2 from;
    QK_Vector2 to;
};

/// Fills outlines into 32-bit images by the exact share of each pixel that they cover, under the even-odd rule. AGG
/// finds the coverage. Storage is kept from one outline to the next.
class CoverageRasterizer {
public:
    CoverageRasterizer();
    ~CoverageRasterizer();

    /// Moves all four bytes of each pixel toward the colour by coverage × alpha. An edge that does not start where the
    /// one before it ends closes the contour and opens another. Returns the pixels touched, or kNoPixels.
    QK_Rect Fill(std::span<const OutlineEdge> outline, const QK_image& target, rgb_color color);

private:
    struct Scanner;
    std::unique_ptr<Scanner> fScanner;
};
