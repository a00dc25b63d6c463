/*
 * Turns a posed skeleton into rigid bodies: a bone whose radius is large enough becomes a capsule,
 * and pins join it to its parent's. The capsules are built in a first pass and the joints between
 * them in a second, since a pin needs both bodies and the anchor noted with the capsule. Positions
 * pass through the bone's matrix and the layer's body matrix into physics units, so the pose must
 * be up to date beforehand.
 */
#include "engine/layer/bone/bone_bodies.h"

#include <algorithm>

#include "engine/layer/base/vexo_layer.h"
#include "engine/physics/physics_world.h"
#include "engine/skeleton/bone_angles.h"
#include "engine/skeleton/skeleton.h"

namespace {

// A bone that returns to zero gets at least this much motor torque, so its motor runs even when
// its own torque is 0.
constexpr float kLeastReturnTorque = 50;

/// A point on the bone's axis, in physics units.
QK_Vector2 InWorld(const VexoLayer& layer, const M_Bone& bone, float along) {
    const QK_Vector2 inLayer = bone.fMovedMatrix.Transformed(QK_Vector2(along, 0));
    return layer.fPhysicsBodyMatrix.Transformed(inLayer) * kPhysicsUnitsPerLayerUnit;
}

void BuildCapsule(const VexoLayer& layer, M_Bone& bone, float radius, PhysicsWorld& world, int group) {
    const VexoPhysicsOptions& options = layer.fPhysicsOptions;
    const QK_Vector2 base = InWorld(layer, bone, 0);
    const QK_Vector2 tip = InWorld(layer, bone, bone.fLength);
    const QK_Vector2 axis = tip - base;
    // Measured between two transformed points, so that the thickness takes on the same scaling
    // along the bone as its length does.
    const float thickness = (InWorld(layer, bone, bone.fLength + radius) - tip).Mag();
    PhysicsMaterial material = PhysicsMaterial::For(options, layer.fPhysicsCollisionIndex, group);
    material.fSensor = false;

    PhysicsBody* body = world.CreateBody(base, options.fSleeping);
    body->AddCircle({}, thickness, material);
    body->AddCircle(axis, thickness, material);
    // The box spans the two circle centres: for an axis 2 long and a thickness of 0.3 it is
    // centred 1 along, reaching 1 each way and 0.3 to either side.
    body->AddBox(axis / 2, {axis.Mag() / 2, thickness}, DirectionAngle(axis), material);
    body->SetMassFromShapes();
    bone.fPhysicsBody = body;
    bone.fPhysicsAnchor = base;
}

PhysicsPin PinToParent(const M_Bone& bone, int layerFrame) {
    PhysicsPin pin;
    pin.fMotorSpeed = bone.fPhysicsReturnToZero ? 0 : bone.fPhysicsMotorSpeed.GetValue(layerFrame);
    pin.fMotorTorque =
        bone.fPhysicsReturnToZero ? std::max(bone.fPhysicsTorque, kLeastReturnTorque) : bone.fPhysicsTorque;
    pin.fMotor = pin.fMotorTorque > kEpsilon || std::abs(pin.fMotorSpeed) > kEpsilon;
    // The pin measures the parent's turn against the bone.
    pin.fLimited = bone.fConstraints;
    // Seen from the other side the limits swap and change sign: a bone allowed -0.2 to 0.5 gives
    // the pin -0.5 to 0.2.
    pin.fLowerAngle = -bone.fMaxConstraint;
    pin.fUpperAngle = -bone.fMinConstraint;
    return pin;
}

void JoinBones(const VexoLayer& layer, PhysicsWorld& world, int layerFrame) {
    const M_Skeleton& skeleton = *layer.Skeleton();
    for (auto [id, bone] : skeleton.Bones()) {
        const M_Bone* parent = skeleton.GetBone(skeleton.ParentOf(id));
        // Without a parent there is no angle to limit; this changes the bone itself, not just its
        // pin.
        if (bone.fPhysicsBody && !parent)
            bone.fConstraints = false;
        if (!bone.fPhysicsBody || !parent || !parent->fPhysicsBody)
            continue;
        bone.fPhysicsJoint = world.CreatePin(bone.fPhysicsBody, parent->fPhysicsBody, bone.fPhysicsAnchor,
                                             PinToParent(bone, layerFrame));
        if (bone.fPhysicsLockTip) {
            const PhysicsPin brake{.fMotor = true, .fMotorTorque = bone.fPhysicsTorque};
            world.CreatePin(nullptr, bone.fPhysicsBody, InWorld(layer, bone, bone.fLength), brake);
        }
    }
}

}  // namespace

// With flexi binding a length of 250 gives a root of 1, so the radius equals the strength. The
// default case ignores strength.
float CapsuleRadius(const M_Bone& bone, float strength, int bindingMode) {
    switch (bindingMode) {
        case FLEXI_BINDING: return strength * std::sqrt(std::sqrt(bone.fLength * 4 * 0.001f));
        case REGION_BINDING: return strength * bone.fLength * 0.5f;
        default: return bone.fLength / 5;
    }
}

float BodyRadius(const M_Bone& bone, int bindingMode) {
    // A radius of 0 counts as set, and in the modes that scale by strength it leaves the bone
    // without a new body. A negative one falls back to the bone's strength.
    return CapsuleRadius(bone, bone.fPhysicsRadius >= -kEpsilon ? bone.fPhysicsRadius : bone.fStrength, bindingMode);
}

void BuildBoneBodies(VexoLayer& layer, PhysicsWorld& world, int docFrame, int group) {
    const M_Skeleton& skeleton = *layer.Skeleton();
    const VexoPhysicsOptions& options = layer.fPhysicsOptions;
    for (auto [id, bone] : skeleton.Bones()) {
        if (const float radius = BodyRadius(bone, skeleton.fBindingMode); radius >= kLeastBodyRadius)
            BuildCapsule(layer, bone, radius, world, group);
        if (!bone.fPhysicsBody || skeleton.ParentOf(id) != M_Bone::kNone)
            continue;
        bone.fPhysicsBody->SetVelocity(options.fInitialVelocity * kPhysicsUnitsPerLayerUnit);
        if (options.fPivotOnOrigin)
            layer.fPhysicsJoint =
                world.CreatePin(nullptr, bone.fPhysicsBody, bone.fPhysicsAnchor, PhysicsPin::For(options));
    }
    // Bones of a static layer get no joints to each other, and their roots keep their constraints.
    if (!options.fStaticBody)
        JoinBones(layer, world, layer.DocToLayerFrame(docFrame));
}
