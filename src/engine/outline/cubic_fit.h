#pragma once

#include <optional>
#include <vector>

#include "engine/mesh/m_curve.h"
#include "engine/outline/linear_map.h"

/// How the curve that a cubic continues meets its start.
struct CubicJoin {
    /// The point before the start, when the curve passes smoothly through the start; none at a corner or at the
    /// start of a curve, where the start's handle is taken to be nil.
    std::optional<QK_Vector2> before;
    int interpretation = CURVE_INTERP_V7;  ///< The mesh's.
    /// A curve that a stretch or a slant will map is not the map of the curve through the same points, so the fit
    /// is judged after the map. Its tolerance is in the map's units.
    LinearMap map;
    float tolerance = 0.2f;  ///< How far the curve may stray from the cubic.
    int mostPoints = 32;     ///< Inner points, at most.
};

/// The fewest points, in order and ending with the cubic's end, through which a curve of smooth points follows the
/// cubic within the join's tolerance. What comes after the end is not known yet, so the fit holds whether the curve
/// goes on smoothly there or turns a corner. Where a part strays too far it is split in two at its middle.
std::vector<QK_Vector2> FitCubic(const BezierControls& cubic, const CubicJoin& join);
