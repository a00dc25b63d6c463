#pragma once

#include <vector>

#include "gfx/draw/bezier_geometry.h"

/// A curve of a shape, held back in drawing coordinates until the outline can be put in order.
struct ShapeCurve {
    static constexpr int kPlain = -1;

    BezierCurve points;
    BezierCurve noiseCurve;
    int tag = kPlain;  ///< a subclass's own index, for an edge that is more than its control points
};

/// Whether two ends of curves count as joined.
bool CurveEndsMeet(const QK_Vector2& a, const QK_Vector2& b);

/// Reorders and reverses curves so that each starts where the one before it ends, wherever such a curve exists.
void ChainCurves(std::vector<ShapeCurve>& curves);
