/*
 * Links the bones to bodies in the physics world of an enclosing group. BuildPhysicsBodies() makes
 * the bodies from the keyed pose just before the simulation starts. At later frames PoseAt() first
 * calls ValidateBonePhysics(), which drops the bodies if no group simulates the layer, then drives
 * the joints' motors, reads the bodies back as bone poses relative to the parents, and records
 * these as keys.
 */
#include <algorithm>

#include "engine/layer/bone/bone_bodies.h"
#include "engine/layer/bone/bone_layer.h"
#include "engine/physics/physics_world.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/layer_start_frame.h"

namespace {

void ForgetBoneBodies(VexoLayer& layer) {
    // The qualified call bypasses the virtual override. A plain call would come back here through
    // BoneLayer::ClearPhysicsBodies() without end.
    layer.VexoLayer::ClearPhysicsBodies();
    for (auto [id, bone] : layer.Skeleton()->Bones()) {
        bone.fPhysicsBody = nullptr;
        bone.fPhysicsJoint = nullptr;
    }
}

/// Notes how the layer, and its parent, lie in the group that simulates from `frame` on.
void PlaceInWorld(VexoLayer& layer, int frame, int poseFrame) {
    layer.fPhysicsLayerMatrix.Identity();
    // Each outer group multiplies from the left. For a parent A inside B inside the simulating
    // group, the layer matrix becomes B * A and the body matrix B * A * own. The simulating
    // group's own transform is not included.
    for (GroupLayer* outer = AsGroup(layer.Parent()); outer && !outer->IsPhysicsEnabled(frame);
         outer = AsGroup(outer->Parent())) {
        QK_Matrix toWorld;
        outer->GetLayerTransform(poseFrame, &toWorld, nullptr);
        layer.fPhysicsLayerMatrix = toWorld *= layer.fPhysicsLayerMatrix;
    }
    QK_Matrix own;
    layer.GetLayerTransform(poseFrame, &own, nullptr);
    layer.fPhysicsBodyMatrix = layer.fPhysicsLayerMatrix;
    layer.fPhysicsBodyMatrix *= own;
}

/// Without a key there, the keys that the simulation leaves would change the pose from which it starts.
void KeyStartingPose(const M_Skeleton& skeleton, int layerFrame) {
    for (auto [id, bone] : skeleton.Bones()) {
        if (!bone.fPhysicsBody || bone.fPhysicsBody->IsStatic())
            continue;
        bone.fAnimPos.SetValue(layerFrame, bone.fAnimPos.GetValue(layerFrame));
        bone.fAnimAngle.SetValue(layerFrame, bone.fAnimAngle.GetValue(layerFrame));
    }
}

void DriveJoint(M_Bone& bone) {
    if (!bone.fPhysicsReturnToZero)
        return bone.fPhysicsJoint->SetMotorSpeed(bone.fPhysicsMotorSpeed.value);
    // The motor speed acts as the strength of a spring here, and its sign does not matter. A speed
    // of 2 pi gives stiffness 2, so a joint at angle 0.5 gets speed -1. The lower bound keeps some
    // pull even at speed 0.
    const float stiffness = std::clamp(std::abs(bone.fPhysicsMotorSpeed.value) / kPiF, 0.1f, 3.0f);
    const float speed = -bone.fPhysicsJoint->Angle() * stiffness;
    bone.fPhysicsJoint->SetMotorSpeed(speed);
    // A bone that is back at zero is not woken, so its body may come to rest.
    if (std::abs(speed) > kEpsilon)
        bone.fPhysicsBody->Wake();
}

/// The bones whose matrices are not updated have their pose in the layer's space. Makes it relative to the parents.
void RelateToParents(M_Skeleton& skeleton) {
    // A parent must be done before its children, but the bones may be stored in another order.
    // Each pass takes the bones whose parent is ready, and the loop ends after a pass that changes
    // nothing. A child stored before its parent is done one pass after it.
    for (bool progressed = true; std::exchange(progressed, false);) {
        for (auto [id, bone] : skeleton.Bones()) {
            const M_Bone* parent = skeleton.GetBone(skeleton.ParentOf(id));
            if (bone.fMatricesUpdated || !bone.fPhysicsBody || (parent && !parent->fMatricesUpdated))
                continue;
            if (parent)
                bone.fPos = parent->fMovedMatrix.Inverse().Transformed(bone.fPos) - bone.fOffset;
            // The parent's turn is already part of the child's, so it is taken out: a keyed angle
            // of 1.0, an own turn of 0.5 and a parent's turn of 0.3 give 1.2.
            if (parent && parent->fPhysicsBody)
                bone.fAngle -= parent->fPhysicsBody->Angle();
            skeleton.UpdateBoneMatrix(id);
            progressed = true;
        }
    }
}

}  // namespace

void BoneLayer::BuildPhysicsBodies(int frame, PhysicsWorld* world, int& category, int& group) {
    fPhysicsCollisionIndex = category;
    const int first = PageStartFrame(*this);
    fLastRespawnFrame = first;
    ForgetBoneBodies(*this);
    if (!IsFullyVisible() || !fPhysicsOptions.fPhysicsEnabled)
        return;

    // The frame before the simulation, but not before the page starts: with a first frame of 1,
    // frame 10 gives 9 and frame 1 gives 1. The skeleton goes back to fCurFrame at the end.
    const int poseFrame = std::max(frame - 1, first);
    if (frame > first)
        UpdateSkeletonFrame(DocToLayerFrame(poseFrame));
    PlaceInWorld(*this, frame, poseFrame);
    BuildBoneBodies(*this, *world, frame, group);
    KeyStartingPose(*fSkeleton, DocToLayerFrame(poseFrame));

    for (const auto& child : fLayers) {
        const M_Bone* bone = fSkeleton->GetBone(child->LayerParentBone());
        if (child->LayerType() != LT_VECTOR || !bone || !bone->fPhysicsBody)
            continue;
        child->BuildPhysicsBodies(frame, world, category, group);
        if (child->fPhysicsBody)  // A pin that cannot turn is a weld.
            world->CreatePin(bone->fPhysicsBody, child->fPhysicsBody, bone->fPhysicsBody->CenterOfMass(),
                             {.fLimited = true});
    }
    ++group;
    if (frame > first)
        UpdateSkeletonFrame(fCurFrame);
}

void BoneLayer::ClearPhysicsBodies() {
    GroupLayer::ClearPhysicsBodies();
    ForgetBoneBodies(*this);
}

bool BoneLayer::ValidateBonePhysics(int docFrame) {
    bool hasBodies = false;
    for (const auto& [id, bone] : fSkeleton->Bones())
        hasBodies |= bone.fPhysicsBody != nullptr;
    if (hasBodies && fPhysicsOptions.fPhysicsEnabled && PhysicsParent(docFrame))
        return true;
    ForgetBoneBodies(*this);
    return false;
}

void BoneLayer::ApplyPhysicsNudge(int docFrame) {
    const std::optional<QK_Vector2> nudge = NudgeAt(docFrame);
    for (auto [id, bone] : fSkeleton->Bones()) {
        if (nudge && bone.fPhysicsBody && fSkeleton->ParentOf(id) == M_Bone::kNone)
            bone.fPhysicsBody->ApplyImpulse(*nudge);
    }
}

void BoneLayer::DriveBoneBodies(int docFrame) {
    if (fPhysicsJoint && fPhysicsOptions.fEnableMotor)
        fPhysicsJoint->SetMotorSpeed(fPhysicsOptions.fMotorSpeed.GetValue(DocToLayerFrame(docFrame)));
    for (auto [id, bone] : fSkeleton->Bones()) {
        if (bone.fPhysicsJoint)
            DriveJoint(bone);
    }
}

/// A body's angle is its turn since the frame before the simulation began.
void BoneLayer::ReadBoneBodies(int docFrame) {
    const int start = AsGroup(PhysicsParent(docFrame))->MostRecentPhysicsKeyframe(docFrame);
    // This equals max(start - 1, first), the rule by which BuildPhysicsBodies() picks its pose
    // frame. The keys recorded during the run lie after it, so they do not shift the base angle.
    const int poseFrame = DocToLayerFrame(std::max(start, PageStartFrame(*this) + 1) - 1);
    const QK_Matrix fromWorld = fPhysicsBodyMatrix.Inverse();
    for (auto [id, bone] : fSkeleton->Bones()) {
        if (!bone.fPhysicsBody)
            continue;
        bone.fMatricesUpdated = false;
        bone.fPos = fromWorld.Transformed(bone.fPhysicsBody->Position() / kPhysicsUnitsPerLayerUnit);
        bone.fAngle = bone.fAnimAngle.GetValue(poseFrame) + bone.fPhysicsBody->Angle();
    }
    RelateToParents(*fSkeleton);
}

void BoneLayer::RecordBoneBodies(int layerFrame) {
    for (auto [id, bone] : fSkeleton->Bones()) {
        if (!bone.fPhysicsBody)
            continue;
        bone.fAnimPos.SetValue(layerFrame, bone.fPos);
        bone.fAnimAngle.SetValue(layerFrame, bone.fAngle);
    }
}
