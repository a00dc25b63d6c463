#pragma once

#include <cmath>
#include <cstdint>

#include "base/math/numeric.h"

/// Where frames lie along the timeline: frame f is centred at X(f), and one frame is `fWidth` points wide. The ruler,
/// the rows and the mouse all go through this one mapping.
struct FrameScale {
    int fLeft = 0;   ///< The key area's left edge.
    int fWidth = 8;  ///< Points per frame.
    int fFirst = 0;  ///< The first visible frame.
    int fLast = 0;   ///< The last visible frame.

    /// Held to the range of int, for a frame far out of view.
    constexpr int X(int frame) const { return SaturateToInt(fLeft + (int64_t{frame} - fFirst + 1) * fWidth); }
    constexpr bool IsVisible(int frame) const { return frame >= fFirst && frame <= fLast; }
    /// The frame under x, halves rounding away from zero.
    int FrameAt(int x) const {
        return static_cast<int>(std::round(double(x - (fLeft + fWidth + 1)) / fWidth + fFirst));
    }
};
