#pragma once

#include <cstdint>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_scanner.h"

/// Sets the edge table so that a span procedure called with edges 0 and 1 draws pixels x0 to x1 - 1 on every
/// line: the left edge through pixel x0's centre, the right one half a pixel right of pixel x1 - 1's.
inline void PB_SetSpanEdges(CPB_Scanner& s, int32_t x0, int32_t x1) {
    s.mEdgeX[0] = x0 << 12;
    s.mEdgeX[1] = (x1 << 12) - 2048;
    s.mEdgeStep[0] = s.mEdgeStep[1] = 0;
}

/// Sets a 16-bit layout for a test's scope and restores 5-5-5 after it.
struct Layout {
    Layout(int r, int g, int b) { PB_Set16BitShifts(r, g, b); }
    /// Red, green and blue widths as the digits of `layout`, as 565.
    explicit Layout(int layout) : Layout(layout / 100, layout / 10 % 10, layout % 10) {}
    ~Layout() { PB_Set16BitShifts(5, 5, 5); }
};
