#pragma once

#include <deque>
#include <memory>

#include "engine/physics/physics_body.h"

class b2Contact;
class b2World;

/// How a pin drives and limits the turn of its second body against its first.
struct PhysicsPin {
    /// The pin that holds a layer with these options to the world, at the motor's current speed.
    static PhysicsPin For(const VexoPhysicsOptions& options);

    bool fMotor = false;
    float fMotorSpeed = 0;
    float fMotorTorque = 0;
    bool fLimited = false;
    float fLowerAngle = 0;
    float fUpperAngle = 0;
};

/// A rigid-body simulation, and the engine's only way to the solver. Lengths are in physics units.
class PhysicsWorld {
public:
    /// A body that gets farther than this from the origin, in x or y, is frozen.
    static constexpr float kReach = 500;

    explicit PhysicsWorld(QK_Vector2 gravity);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Unturned, static and without shapes. Never null.
    PhysicsBody* CreateBody(QK_Vector2 position, bool asleep);
    /// A null body is the ground. Pinned bodies do not collide with each other. Null when both are the same body.
    PhysicsJoint* CreatePin(PhysicsBody* first, PhysicsBody* second, QK_Vector2 anchor, const PhysicsPin& pin);

    /// Advances by one frame, in equal steps of at most 1/240 s.
    void StepFrame(float framesPerSecond);

private:
    void ApplyFieldForce(b2Contact& contact);
    void FreezeStrays();

    std::unique_ptr<b2World> fWorld;
    std::deque<PhysicsBody> fBodies;  ///< The first is the ground.
    std::deque<PhysicsJoint> fJoints;
};
