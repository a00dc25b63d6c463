/*
 * Measures a cubic Bezier curve as a chain of chords and uses the running lengths to turn a
 * distance into a parameter. QK_Math passes the table around as an untyped pointer:
 * ComputeCurveSpacing() allocates it, and FreeCurveSpacing() must delete it.
 */
#include "base/math/curve_spacing.h"

#include <algorithm>

#include "base/math/qk_math.h"

QKi_SpacingData::QKi_SpacingData(int steps, const QK_Vector2* points) : fDistances(std::max(steps, 0) + 1) {
    QK_Vector2 previous = points[0];
    for (int i = 1; i <= steps; ++i) {
        const QK_Vector2 point = QK_Math::BezierPoint(static_cast<float>(i) / steps, points);
        fLength += (point - previous).Mag();
        fDistances[i] = fLength;
        previous = point;
    }
    // With no steps this is the whole straight line between the end points; otherwise it adds only
    // what is left between the last sample and the end point.
    fLength += (points[3] - previous).Mag();
}

float QKi_SpacingData::DistanceToTVal(float distance) const {
    const int steps = static_cast<int>(fDistances.size()) - 1;
    // The negated test also catches NaN, which gives 1.
    if (steps < 1 || !(distance > 0 && distance <= fDistances.back()))
        return distance < kEpsilon ? 0 : 1;

    // The first end that reaches the distance: its step cannot be one of zero length.
    const int end = static_cast<int>(std::ranges::lower_bound(fDistances, distance) - fDistances.begin());
    // With distances 0, 1, 3 and 4 steps, a distance of 2 gives `end` 2 and fraction 0.5, so t is
    // halfway from 0.25 to 0.5: 0.375.
    const float fraction = (distance - fDistances[end - 1]) / (fDistances[end] - fDistances[end - 1]);
    return QK_Math::Lerp(fraction, static_cast<float>(end - 1) / steps, static_cast<float>(end) / steps);
}

void* QK_Math::ComputeCurveSpacing(int steps, const QK_Vector2* points) {
    return new QKi_SpacingData(steps, points);
}

float QK_Math::CurveLength(const void* table) {
    return static_cast<const QKi_SpacingData*>(table)->Length();
}

float QK_Math::BezierDistanceToTVal(float distance, const QK_Vector2*, const void* table) {
    return static_cast<const QKi_SpacingData*>(table)->DistanceToTVal(distance);
}

void QK_Math::FreeCurveSpacing(void* table) {
    delete static_cast<QKi_SpacingData*>(table);
}
