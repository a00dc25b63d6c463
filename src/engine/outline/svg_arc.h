#pragma once

#include <vector>

#include "base/math/qk_vector2.h"
#include "engine/mesh/m_curve.h"

/// A piece of an ellipse, as path data gives it.
struct SvgArc {
    QK_Vector2 start;
    QK_Vector2 end;  ///< Not the same as the start.
    QK_Vector2 radii;
    float rotation = 0;  ///< Degrees.
    bool large = false;
    bool sweep = false;  ///< Towards growing angles.
};

/// The arc as cubic Bezier segments of at most a quarter turn each, from its start to its end; none when a radius
/// is 0.
std::vector<BezierControls> ArcCubics(const SvgArc& arc);
