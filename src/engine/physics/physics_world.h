#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/physics/physics_body.h"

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
///
/// The solver and the C++ runtime that it brings live in a module of ours (physics_module.h), opened when a world is
/// first made, so that a program that never simulates does not load and bind them as it starts.
class PhysicsWorld {
public:
    /// A body that gets farther than this from the origin, in x or y, is frozen.
    static constexpr float kReach = 500;

    /// A world with its ground, a static body without shapes; null, having said why once, when the solver cannot
    /// be loaded.
    static std::unique_ptr<PhysicsWorld> Make(QK_Vector2 gravity);

    PhysicsWorld() = default;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    virtual ~PhysicsWorld() = default;

    /// Unturned, static and without shapes. Never null.
    virtual PhysicsBody* CreateBody(QK_Vector2 position, bool asleep) = 0;
    /// A null body is the ground. Pinned bodies do not collide with each other. Null when both are the same body.
    virtual PhysicsJoint* CreatePin(PhysicsBody* first, PhysicsBody* second, QK_Vector2 anchor,
                                    const PhysicsPin& pin) = 0;

    /// Advances by one frame, in equal steps of at most 1/240 s.
    virtual void StepFrame(float framesPerSecond) = 0;

    /// The states of the moving bodies, in the order in which they were made, in place of what `states` held.
    virtual void SaveBodies(std::vector<PhysicsBodyState>& states) const = 0;
    /// Puts the moving bodies in these states, without a step, as `SaveBodies` of a world built alike gave them;
    /// false, leaving the bodies as they were, when it has another number of them.
    virtual bool LoadBodies(std::span<const PhysicsBodyState> states) = 0;
};

/// How a world of a document that shares its steps with others goes from frame to frame.
class PhysicsTrack {
public:
    virtual ~PhysicsTrack() = default;
    /// Takes the world on by one frame, as `PhysicsWorld::StepFrame` does, on the way to document frame `docFrame`.
    virtual void StepFrame(PhysicsWorld& world, float framesPerSecond, int docFrame) = 0;
};
