#pragma once

#include "base/math/qk_vector2.h"

/// The angle of a direction from the x axis.
inline float DirectionAngle(const QK_Vector2& direction) {
    return std::atan2(direction.y, direction.x);
}

inline QK_Vector2 Rotated(QK_Vector2 vector, float angle) {
    vector.Rotate(angle);
    return vector;
}

/// The same direction within half a turn of `centre`. An angle that is there already comes back unchanged.
inline float WrapAngleNear(float angle, float centre) {
    return std::fabs(angle - centre) <= kPiF ? angle : centre + WrapAngleSigned(angle - centre);
}
