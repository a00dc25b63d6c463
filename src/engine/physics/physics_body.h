#pragma once

#include "base/math/qk_vector2.h"

/// The solver works best with bodies larger than ours.
constexpr float kPhysicsUnitsPerLayerUnit = 5;

/// A rigid body of a physics world, which owns it. Lengths are in physics units.
class PhysicsBody {
public:
    bool IsStatic() const;
    QK_Vector2 Position() const;
    float Angle() const;

    /// Wakes the body and pushes its centre of mass.
    void ApplyImpulse(QK_Vector2 impulse);
    /// Puts the body back at a place, unturned and without spin. A body put to sleep has no velocity.
    void Restart(QK_Vector2 position, QK_Vector2 velocity, bool asleep);
};

/// A pin about which a body turns. The world owns it.
class PhysicsJoint {
public:
    /// Radians a second.
    void SetMotorSpeed(float speed);
};
