#include <algorithm>

#include "engine/skeleton/bone_angles.h"
#include "engine/skeleton/ik_chain.h"
#include "engine/skeleton/skeleton.h"
#include "engine/vexo_globals.h"

namespace {

/// The bone and those of its ancestors that move with it alone, from the top down.
std::vector<M_Bone*> ChainEndingAt(const M_Skeleton& skeleton, int id, bool stopAtFixedAngle) {
    std::vector<M_Bone*> bones = {skeleton.GetBone(id)};
    while (bones.size() < IKChain::kMaxBones) {
        id = skeleton.ParentOf(id);
        M_Bone* parent = skeleton.GetBone(id);
        if (!parent || !parent->IsFree() || (stopAtFixedAngle && parent->fFixedAngle) ||
            skeleton.CountBoneChildren(id, true) > 1)
            break;
        bones.push_back(parent);
    }
    std::reverse(bones.begin(), bones.end());
    return bones;
}

bool CannotTurn(const M_Bone& bone) {
    return bone.fConstraints && std::fabs(bone.fMinConstraint) < kEpsilon && std::fabs(bone.fMaxConstraint) < kEpsilon;
}

}  // namespace

void M_Skeleton::IKAngleSolver(int id, QK_Vector2 target, int iterations, bool twoBone, bool stretch) {
    M_Bone* end = GetBone(id);
    if (!end || end->fFixedAngle || !end->IsFree())
        return;
    std::vector<M_Bone*> bones = ChainEndingAt(*this, id, true);
    if (bones.size() > 1 && CannotTurn(*GetBone(ParentOf(id))))
        bones = {end};

    const size_t count = bones.size();
    IKChain chain(*this, std::move(bones), stretch && !VexoGlobals::FBXPreviewMode);
    if (count == 1)
        return chain.SolveOneBone(target);
    if (count == 2 && twoBone && chain.SolveTwoBones(target))
        return;
    if (end->IsArcSolverEnabled())
        chain.SolveAlongArc(target, iterations);
    else
        chain.SolveIteratively(target, iterations);
}

void M_Skeleton::IKPointSolver(int id, QK_Vector2 target) {
    if (const M_Bone* end = GetBone(id); end && end->IsFree())
        IKChain(*this, ChainEndingAt(*this, id, false), false).SolveByPoints(target);
}

int M_Skeleton::TargetOfBone(int id, int) const {
    const M_Bone* bone = CheckedBone(id, "TargetOfBone");
    const int target = bone ? RoundToInt(bone->fTargetBone.GetValue(0)) : M_Bone::kNone;
    return target != id && GetBone(target) ? target : M_Bone::kNone;
}

bool M_Skeleton::IsBoneATarget(int targetID, int frame) const {
    if (!CheckedBone(targetID, "IsBoneATarget"))
        return false;
    for (auto [id, bone] : Bones()) {
        if (TargetOfBone(id, frame) == targetID)
            return true;
    }
    return false;
}

int M_Skeleton::TargetOfBoneChain(int id, int frame) const {
    if (!CheckedBone(id, "TargetOfBoneChain"))
        return M_Bone::kNone;
    while (TargetOfBone(id, frame) == M_Bone::kNone && CountBoneChildren(id, true) == 1)
        id = GetFirstChildBone(id, true);
    return TargetOfBone(id, frame);
}

bool M_Skeleton::HasTargetedChildren(int topID, int frame) const {
    if (!CheckedBone(topID, "HasTargetedChildren"))
        return false;
    std::vector<int> waiting = {topID};
    while (!waiting.empty()) {
        const int id = waiting.back();
        waiting.pop_back();
        if (TargetOfBone(id, frame) != M_Bone::kNone)
            return true;
        if (CountBoneChildren(id, true) == 0)
            continue;
        for (auto [childID, child] : Bones()) {
            if (IsChildOf(childID, id, false))
                waiting.push_back(childID);
        }
    }
    return false;
}

void M_Skeleton::LockBone(int id, int frame) {
    M_Bone* bone = CheckedBone(id, "LockBone");
    const M_Bone* parent = GetBone(ParentOf(id));
    if (!bone || !parent)
        return;
    bone->fIKLock.SetValue(frame, true);
    bone->fIKParentTarget.SetValue(frame, parent->MovedTip());
    bone->fIKGlobalAngle.SetValue(frame, WrapAnglePositive(DirectionAngle(bone->MovedTip() - bone->MovedBase())));
}

void M_Skeleton::UnlockBone(int id, int frame) {
    M_Bone* bone = CheckedBone(id, "UnlockBone");
    if (!bone)
        return;
    bone->fIKLock.SetValue(frame, false);
    bone->fIKParentTarget.SetValue(frame, bone->fIKParentTarget.GetValue(frame));
    bone->fIKGlobalAngle.SetValue(frame, bone->fIKGlobalAngle.GetValue(frame));
}
