#pragma once

#include "base/math/numeric.h"
#include "engine/anim/anim_val.h"
#include "engine/anim/anim_vec2.h"

/// How a layer behaves as a rigid body in its group's physics.
struct VexoPhysicsOptions {
    bool fPhysicsEnabled = true;
    bool fStaticBody = false;
    bool fSleeping = false;    ///< The body starts asleep.
    int fRespawnInterval = 0;  ///< Frames; 0 for never.
    QK_Vector2 fInitialVelocity;
    float fDensity = 1;
    float fFriction = 0.3f;
    float fRestitution = 0.5f;
    bool fPivotOnOrigin = false;  ///< The body is pinned to the world at the layer's origin.
    bool fEnableMotor = false;
    AnimVal fMotorSpeed{kPiF};  ///< Radians a second.
    float fMotorTorque = 10000;
    bool fForceObject = false;  ///< The layer's shapes push the bodies that touch them.
    AnimVec2 fForceVector{QK_Vector2(0, 1)};
};
