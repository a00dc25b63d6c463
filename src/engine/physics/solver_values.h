#pragma once

// For the physics wrapper only. The solver aborts on numbers that are not finite, and files can hold anything.

#include <box2d/b2_math.h>

#include <algorithm>

#include "base/math/qk_vector2.h"

/// Small enough that no product of a few such values overflows.
constexpr float kGreatestSolverValue = 1e8f;

inline float ToSolver(float value) {
    return std::isnan(value) ? 0 : std::clamp(value, -kGreatestSolverValue, kGreatestSolverValue);
}

inline b2Vec2 ToSolver(QK_Vector2 vector) {
    return {ToSolver(vector.x), ToSolver(vector.y)};
}

inline QK_Vector2 FromSolver(b2Vec2 vector) {
    return {vector.x, vector.y};
}
