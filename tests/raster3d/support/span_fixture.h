#pragma once

#include <cstdint>

#include "raster3d/pb_scanner.h"

/// Sets the edge table so that a span procedure called with edges 0 and 1 draws pixels x0 to x1 - 1 on every
/// line: the left edge through pixel x0's centre, the right one half a pixel right of pixel x1 - 1's.
inline void PB_SetSpanEdges(CPB_Scanner& s, int32_t x0, int32_t x1) {
    s.mEdgeX[0] = x0 << 12;
    s.mEdgeX[1] = (x1 << 12) - 2048;
    s.mEdgeStep[0] = s.mEdgeStep[1] = 0;
}
