#pragma once

#include <vector>

#include "base/math/qk_vector2.h"

/// A piece of an ellipse, as path data gives it.
struct SvgArc {
    QK_Vector2 start;
    QK_Vector2 end;  ///< Not the same as the start.
    QK_Vector2 radii;
    float rotation = 0;  ///< Degrees.
    bool large = false;
    bool sweep = false;  ///< Towards growing angles.
};

/// Points on the arc between its ends, 16 to a full turn and at least one; none when a radius is 0.
std::vector<QK_Vector2> InnerArcPoints(const SvgArc& arc);
