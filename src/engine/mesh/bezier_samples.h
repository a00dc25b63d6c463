#pragma once

#include "base/math/qk_math.h"
#include "engine/mesh/m_curve.h"

/// Visits 101 points of a segment, evenly spaced in its parameter and both ends included.
template <class Visit>
void ForEachBezierSample(const BezierControls& controls, Visit visit) {
    for (float t = 0; t < 1.001f; t += 0.01f)
        visit(QK_Math::BezierPoint(t, controls.data()));
}
