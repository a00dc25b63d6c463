#pragma once

#include <cstdint>

#include "base/math/qk_vector2.h"

class PhysicsWorld;
struct VexoPhysicsOptions;

/// The solver works best with bodies larger than ours.
constexpr float kPhysicsUnitsPerLayerUnit = 5;

/// What a shape is made of, and what it collides with. The defaults are those of a static body.
struct PhysicsMaterial {
    /// For a layer with these options. A moving body meets static ones and those of its own collision index; shapes
    /// with the same `group`, unless that is 0, never meet.
    static PhysicsMaterial For(const VexoPhysicsOptions& options, int collisionIndex, int group);

    float fDensity = 0;
    float fFriction = 0.2f;
    float fRestitution = 0;
    bool fSensor = false;  ///< Stops nothing, and pushes what it touches with its body's field force.
    uint16_t fCategory = 1;
    uint16_t fMask = 0xFFFF;
    int fGroup = 0;
};

/// What a step of the solver leaves of a moving body, and all that the layers read of it: a world given the states
/// that another world's step left, body by body, holds its bodies where that world holds them.
struct PhysicsBodyState {
    QK_Vector2 fPosition;
    QK_Vector2 fVelocity;
    float fAngle = 0;
    float fSpin = 0;  ///< Radians a second.
    bool fAwake = false;
    bool fEnabled = true;  ///< False once frozen.
};

/// A rigid body of a physics world, which owns it. Lengths are in physics units. Values that are not finite, and
/// shapes too small or too large for the solver, are ignored.
class PhysicsBody {
public:
    PhysicsBody() = default;
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    virtual const PhysicsWorld* World() const = 0;

    // Shapes, relative to the body's position.
    virtual void AddCircle(QK_Vector2 center, float radius, const PhysicsMaterial& material) = 0;
    virtual void AddBox(QK_Vector2 center, QK_Vector2 halfSize, float angle, const PhysicsMaterial& material) = 0;
    /// In either winding.
    virtual void AddTriangle(QK_Vector2 a, QK_Vector2 b, QK_Vector2 c, const PhysicsMaterial& material) = 0;
    /// Lets the body move. It is static until this is called, and stays so when its shapes weigh nothing.
    virtual void SetMassFromShapes() = 0;

    virtual bool IsStatic() const = 0;
    virtual bool IsAwake() const = 0;
    virtual QK_Vector2 Position() const = 0;
    virtual QK_Vector2 CenterOfMass() const = 0;
    virtual float Angle() const = 0;
    virtual QK_Vector2 Velocity() const = 0;
    /// Call it after `SetMassFromShapes`. A sleeping body keeps the velocity until something wakes it.
    virtual void SetVelocity(QK_Vector2 velocity) = 0;

    virtual void Wake() = 0;
    /// Wakes the body and pushes its centre of mass.
    virtual void ApplyImpulse(QK_Vector2 impulse) = 0;
    /// Puts the body back at a place, unturned and without spin. A body put to sleep has no velocity.
    virtual void Restart(QK_Vector2 position, QK_Vector2 velocity, bool asleep) = 0;
    /// Stops the body where it is; nothing meets it any more.
    virtual void Freeze() = 0;

    /// The force that the body's sensors apply at each point of contact.
    virtual QK_Vector2 FieldForce() const = 0;
    virtual void SetFieldForce(QK_Vector2 force) = 0;

protected:
    /// Only its world ends it.
    ~PhysicsBody() = default;
};

/// A pin about which a body turns. The world owns it.
class PhysicsJoint {
public:
    PhysicsJoint() = default;
    PhysicsJoint(const PhysicsJoint&) = delete;
    PhysicsJoint& operator=(const PhysicsJoint&) = delete;

    /// How far the second body has turned against the first.
    virtual float Angle() const = 0;
    /// Radians a second.
    virtual void SetMotorSpeed(float speed) = 0;

protected:
    ~PhysicsJoint() = default;
};
