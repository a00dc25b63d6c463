#pragma once

#include <array>
#include <cstdint>

#include "base/math/qk_vector2.h"
#include "gfx/image/qk_image.h"

/// Draws anti-aliased lines one pixel wide: each step along the major axis blends three pixels across the line,
/// weighted by a Gaussian of their distance. Positions are fixed point with 20 bits of fraction.
class AALineDrawer {
public:
    /// Makes up for the greater length that each step covers on a steeper line; 256 is 1.
    static const std::array<int, 32> slope_corr_table;
    /// The weight at a distance from the line, in 1/32 pixel; 256 is 1.
    static const std::array<int, 64> filter_table;

    /// The clip rectangle lies inside the target.
    AALineDrawer(const QK_image& target, const QK_Rect& clip, rgb_color color)
        : fTarget(target), fClip(clip), fColor(color) {}

    /// Takes finite ends. Returns the pixels that may have changed, or kNoPixels.
    QK_Rect Draw(QK_Vector2 from, QK_Vector2 to) const;

private:
    /// A line relative to its origin, walked from its end back to its start.
    struct aa_setup_line {
        bool xMajor;
        bool descending;  ///< the walk goes toward smaller major coordinates
        QK_Point origin;
        int64_t endMinor;
        int64_t endMajor;
        int64_t startMajor;
        int64_t slope;  ///< the change of the minor coordinate at each step
    };

    static aa_setup_line SetUp(QK_Vector2 from, QK_Vector2 to);
    static int SpanWeight(const aa_setup_line& line, int spansBefore, int spansAfter);
    template <class Pixel>
    void draw_line(const aa_setup_line& line) const;
    template <class Pixel>
    void draw_aa_span(const aa_setup_line& line, int major, int64_t minor, int weight) const;

    const QK_image& fTarget;
    QK_Rect fClip;
    rgb_color fColor;
};
