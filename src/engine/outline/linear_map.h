#pragma once

#include "base/math/qk_vector2.h"

/// The linear part of the map that a curve's points go through before they are drawn.
struct LinearMap {
    QK_Vector2 operator()(QK_Vector2 point) const { return {a * point.x + c * point.y, b * point.x + d * point.y}; }

    float a = 1, b = 0, c = 0, d = 1;
};
