#pragma once

#include <memory>
#include <span>

#include "base/math/qk_vector2.h"
#include "gfx/image/qk_image.h"

class CoverageWindow;

/// A straight edge in pixels.
struct OutlineEdge {
    QK_Vector2 from;
    QK_Vector2 to;
};

/// Fills outlines into 32-bit images by the exact share of each pixel that they cover, under the even-odd rule. AGG
/// finds the coverage. Storage is kept from one outline to the next.
class CoverageRasterizer {
public:
    /// Where the cells are kept: in a dense grid over the outline where it fits, else AGG's own sparse list, which
    /// costs more to sort and sweep but gives the same coverage.
    enum class Cells { kBest, kSparse };

    explicit CoverageRasterizer(Cells cells = Cells::kBest);
    ~CoverageRasterizer();

    /// Moves all four bytes of each pixel toward the colour by coverage × alpha. An edge that does not start where the
    /// one before it ends closes the contour and opens another. Returns the pixels touched, or kNoPixels.
    QK_Rect Fill(std::span<const OutlineEdge> outline, const QK_image& target, rgb_color color);
    /// Adds the outline's coverage to an 8-bit plane (coverage_plane.h), as Fill with white would to a transparent
    /// buffer's bytes. Returns the pixels touched, or kNoPixels.
    QK_Rect AddCoverage(std::span<const OutlineEdge> outline, const QK_image& plane);
    /// The same into a window over the pixels of `image`, which it makes room in first.
    QK_Rect AddCoverage(std::span<const OutlineEdge> outline, const QK_image& image, CoverageWindow& window);

    /// Lays the outline's coverage within `image` on a 32-bit `picture` in `color`, giving the pixels that adding it
    /// to an empty plane and BlitCoveragePlane would; pixel (x, y) of the picture is (x + shift.x, y + shift.y) of
    /// the image. Returns the image's pixels that it covered (some may lie outside the picture), or kNoPixels.
    QK_Rect Lay(std::span<const OutlineEdge> outline, const QK_image& image, const QK_image& picture, QK_Point shift,
                rgb_color color);

private:
    struct Scanner;
    /// Hands the outline's coverage within `image` to the sink, row by row.
    template <class Sink>
    QK_Rect Sweep(std::span<const OutlineEdge> outline, const QK_image& image, const Sink& sink);
    /// Sweep for an outline whose cells fit the dense grid.
    template <class Sink>
    QK_Rect SweepGrid(std::span<const OutlineEdge> outline, const QK_image& image, const QK_Rect& clip, bool inside,
                      const Sink& sink);
    std::unique_ptr<Scanner> fScanner;
    Cells fCells;
};
