#pragma once

#include <vector>

#include "base/math/qk_vector2.h"

/// The arc-length table of a cubic Bezier curve: turns a distance along the curve into its parameter.
class QKi_SpacingData {
public:
    QKi_SpacingData() = default;
    /// Measures the curve of four control points as `steps` chords.
    QKi_SpacingData(int steps, const QK_Vector2* points);

    float Length() const { return fLength; }
    /// 1 beyond the end of the curve, 0 before its start.
    float DistanceToTVal(float distance) const;

private:
    float fLength = 0;
    std::vector<float> fDistances;  // At t = i / steps.
};
