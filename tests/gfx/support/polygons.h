#pragma once

#include "gfx/raster/qk_poly.h"

/// A counter-clockwise square around the centre, white, with the whole texture upright on it.
inline QK_poly SquarePoly(uint8_t type, float halfSide, float z = 0.0f) {
    QK_poly poly;
    poly.type = type;
    poly.count = 4;
    for (int i = 0; i < poly.count; ++i) {
        const float u = i >= 2 ? 1.0f : 0.0f;
        const float v = i == 1 || i == 2 ? 1.0f : 0.0f;
        poly.vertices[i] = {(2 * u - 1) * halfSide, 1, u, v, z, (1 - 2 * v) * halfSide, 1, 1, 1, 1, 1};
    }
    return poly;
}
