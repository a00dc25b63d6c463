#pragma once

#include <cstdint>

#include "base/math/qk_vector2.h"

class PhysicsWorld;
class b2Body;
class b2RevoluteJoint;
class b2Shape;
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

/// A rigid body of a physics world, which owns it. Lengths are in physics units. Values that are not finite, and
/// shapes too small or too large for the solver, are ignored.
class PhysicsBody {
public:
    /// See `PhysicsWorld::CreateBody`.
    PhysicsBody(PhysicsWorld& world, b2Body& body, bool asleep) : fWorld(world), fBody(body), fStartsAsleep(asleep) {}
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    const PhysicsWorld* World() const { return &fWorld; }

    // Shapes, relative to the body's position.
    void AddCircle(QK_Vector2 center, float radius, const PhysicsMaterial& material);
    void AddBox(QK_Vector2 center, QK_Vector2 halfSize, float angle, const PhysicsMaterial& material);
    /// In either winding.
    void AddTriangle(QK_Vector2 a, QK_Vector2 b, QK_Vector2 c, const PhysicsMaterial& material);
    /// Lets the body move. It is static until this is called, and stays so when its shapes weigh nothing.
    void SetMassFromShapes();

    bool IsStatic() const;
    bool IsAwake() const;
    QK_Vector2 Position() const;
    QK_Vector2 CenterOfMass() const;
    float Angle() const;
    QK_Vector2 Velocity() const;
    /// Call it after `SetMassFromShapes`. A sleeping body keeps the velocity until something wakes it.
    void SetVelocity(QK_Vector2 velocity);

    void Wake();
    /// Wakes the body and pushes its centre of mass.
    void ApplyImpulse(QK_Vector2 impulse);
    /// Puts the body back at a place, unturned and without spin. A body put to sleep has no velocity.
    void Restart(QK_Vector2 position, QK_Vector2 velocity, bool asleep);
    /// Stops the body where it is; nothing meets it any more.
    void Freeze();

    /// The force that the body's sensors apply at each point of contact.
    QK_Vector2 FieldForce() const { return fFieldForce; }
    void SetFieldForce(QK_Vector2 force);

private:
    friend class PhysicsWorld;

    void AddShape(const b2Shape& shape, const PhysicsMaterial& material);

    PhysicsWorld& fWorld;
    b2Body& fBody;
    const bool fStartsAsleep;
    QK_Vector2 fFieldForce;

    // Sums over the shapes, about the body's position.
    float fMass = 0;
    QK_Vector2 fMoment;
    float fInertia = 0;
};

/// A pin about which a body turns. The world owns it.
class PhysicsJoint {
public:
    /// See `PhysicsWorld::CreatePin`.
    explicit PhysicsJoint(b2RevoluteJoint& joint) : fJoint(joint) {}

    /// How far the second body has turned against the first.
    float Angle() const;
    /// Radians a second.
    void SetMotorSpeed(float speed);

private:
    b2RevoluteJoint& fJoint;
};
