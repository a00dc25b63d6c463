/*
 * Poses a skeleton at one frame by inverse kinematics, in two separate passes. One holds locked
 * bones: it solves the parent chain toward the bone's stored position, then corrects the bone's
 * own angle. The other turns chains toward the base of their target bone. Both go through the same
 * solver step, which refreshes the bone matrices, so later bones start from what earlier ones have
 * changed. Only the locking pass writes keys.
 */
#include "engine/layer/bone/bone_reaching.h"

#include "engine/layer/base/action_blend.h"
#include "engine/skeleton/bone_angles.h"
#include "engine/skeleton/skeleton.h"
#include "engine/vexo_globals.h"

namespace {

constexpr int kIterations = 16;

void Solve(M_Skeleton& skeleton, int id, QK_Vector2 target) {
    skeleton.IKAngleSolver(id, target, kIterations, true, true);
    skeleton.UpdateBoneMatrix();
}

/// A pin must not slide toward its next key.
void MakeKeysSteps(AnimChannel& channel) {
    for (int key = 0; key < channel.CountKeys(); ++key) {
        if (channel.GetKeyInterpModeByID(key) != INTERP_POSE)
            channel.SetKeyInterpByID(key, INTERP_STEP, -1, -1);
    }
}

/// Keys the angles of a bone and of the ancestors that carry nothing else.
void KeyChain(M_Skeleton& skeleton, int id, int frame) {
    // The bone itself is keyed whatever it carries. The climb ends at the root or below the first
    // ancestor with two or more children, as keying that one would also fix the other branches.
    do {
        M_Bone& bone = *skeleton.GetBone(id);
        bone.fAnimAngle.SetValue(frame, bone.fAngle);
        id = skeleton.ParentOf(id);
    } while (id != M_Bone::kNone && skeleton.CountBoneChildren(id) <= 1);
}

void HoldBone(M_Skeleton& skeleton, int id, int frame) {
    M_Bone& bone = *skeleton.GetBone(id);
    const AnimBool& lock = bone.fIKLock;
    MakeKeysSteps(bone.fIKParentTarget);
    MakeKeysSteps(bone.fIKGlobalAngle);
    // The lock begins here when it has a key at this frame and was off one frame before. The chain
    // is keyed before solving, so the keys hold the pose it came in with. Subtracting in 64 bits
    // keeps the lowest frame from overflowing.
    if (VexoGlobals::AutoLockKeys && lock.HasKey(frame) && !lock.GetValue(SaturateToInt(frame - int64_t{1})))
        KeyChain(skeleton, id, frame);

    Solve(skeleton, skeleton.ParentOf(id), bone.fIKParentTarget.value);
    // Solving the parent brings the bone to its place but also turns it, so the difference in
    // direction is measured afterwards, from the moved ends.
    const float error = bone.fIKGlobalAngle.value - DirectionAngle(bone.MovedTip() - bone.MovedBase());
    bone.fAngle = WrapAnglePositive(bone.fAngle + error);

    // If the lock ends at the next frame, the solved pose is keyed at this one, its last.
    const int next = SaturateToInt(frame + int64_t{1});
    if (VexoGlobals::AutoLockKeys && lock.HasKey(next) && !lock.GetValue(next))
        KeyChain(skeleton, id, frame);
}

bool HangsOnSmartBone(const M_Skeleton& skeleton, int id, const QK_String& action) {
    // The bone itself counts as well as its ancestors. An empty action ends the loop at once, so
    // nothing is held back.
    for (; id != M_Bone::kNone && !action.IsEmpty(); id = skeleton.ParentOf(id)) {
        const char* name = skeleton.GetBone(id)->Name();
        if (action == name || action == SecondActionName(name))
            return true;
    }
    return false;
}

}  // namespace

bool HoldLockedBones(M_Skeleton& skeleton, int layerFrame) {
    bool solved = false;
    for (const auto& [id, bone] : skeleton.Bones()) {
        // A root bone has no parent chain to solve, so its lock has no effect here.
        if (!bone.fIKLock.value || skeleton.ParentOf(id) == M_Bone::kNone)
            continue;
        HoldBone(skeleton, id, layerFrame);
        solved = true;
    }
    return solved;
}

bool ReachForTargets(M_Skeleton& skeleton, int layerFrame, const QK_String& editedAction) {
    bool solved = false;
    for (const auto& [id, bone] : skeleton.Bones()) {
        const M_Bone* target = skeleton.GetBone(skeleton.TargetOfBone(id, layerFrame));
        if (!target || HangsOnSmartBone(skeleton, id, editedAction))
            continue;
        Solve(skeleton, id, target->MovedBase());
        solved = true;
    }
    return solved;
}
