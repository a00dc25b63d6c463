/*
 * Registers bones and the skeleton that holds them with the Lua module. BindSkeleton opens the
 * bone class, lets two helpers fill it, one with settings and one with motion, and then registers
 * the skeleton in a single chain. The skeleton's lookups and AddBone return pointers to bones,
 * which is how scripts get from the one class to the other.
 */
#include "engine/skeleton/skeleton.h"
#include "script/vexo/vexo_families.h"

namespace {

// Adds the naming, constraint, control and physics members to a class that the caller has opened.
// Fields are bound directly, so a script's write to one of them, such as fLength or fParent,
// changes the bone without running any setter of M_Bone.
void BindBoneSettings(LuaClass<M_Bone>& bone) {
    bone.Method("Name", &M_Bone::Name)
        .Method("SetName", &M_Bone::SetName)
        .Method("SetTags", &M_Bone::SetTags)
        .Method("Tags", &M_Bone::Tags)
        .Method("ShowLabel", &M_Bone::ShowLabel)
        .Method("IsLabelShowing", &M_Bone::IsLabelShowing)
        .Method("EnableArcSolver", &M_Bone::EnableArcSolver)
        .Method("IsArcSolverEnabled", &M_Bone::IsArcSolverEnabled)
        .Method("ConstrainAngle", &M_Bone::ConstrainAngle)
        .Field("fSelected", &M_Bone::fSelected)
        .Field("fHidden", &M_Bone::fHidden)
        .Field("fShy", &M_Bone::fShy)
        .Field("fName", &M_Bone::fName)
        .Field("fParent", &M_Bone::fParent)
        .Field("fAngleControlParent", &M_Bone::fAngleControlParent)
        .Field("fAngleControlScale", &M_Bone::fAngleControlScale)
        .Field("fPosControlParent", &M_Bone::fPosControlParent)
        .Field("fPosControlScale", &M_Bone::fPosControlScale)
        .Field("fScaleControlParent", &M_Bone::fScaleControlParent)
        .Field("fScaleControlScale", &M_Bone::fScaleControlScale)
        .Field("fLength", &M_Bone::fLength)
        .Field("fStrength", &M_Bone::fStrength)
        .Field("fPhysicsRadius", &M_Bone::fPhysicsRadius)
        .Field("fPhysicsReturnToZero", &M_Bone::fPhysicsReturnToZero)
        .Field("fPhysicsTorque", &M_Bone::fPhysicsTorque)
        .Field("fPhysicsLockTip", &M_Bone::fPhysicsLockTip)
        .Field("fOffset", &M_Bone::fOffset)
        .Field("fFixedAngle", &M_Bone::fFixedAngle)
        .Field("fScalingMode", &M_Bone::fScalingMode)
        .Field("fConstraints", &M_Bone::fConstraints)
        .Field("fMinConstraint", &M_Bone::fMinConstraint)
        .Field("fMaxConstraint", &M_Bone::fMaxConstraint)
        .Field("fSquashStretchScaling", &M_Bone::fSquashStretchScaling)
        .Field("fMaxAutoScaling", &M_Bone::fMaxAutoScaling)
        .Field("fTorqueForce", &M_Bone::fTorqueForce)
        .Field("fSpringForce", &M_Bone::fSpringForce)
        .Field("fDampingForce", &M_Bone::fDampingForce);
}

// Adds the animated channels, the current and temporary values and the matrices to the same class.
// fAnimPos, fAnimAngle and fAnimScale are separate entries from fPos, fAngle and fScale, so a
// script has to choose which of the two it means.
void BindBoneMotion(LuaClass<M_Bone>& bone) {
    bone.Method("HasSelectedKeys", &M_Bone::HasSelectedKeys)
        .Method("DeselectKeys", &M_Bone::DeselectKeys)
        .Field("fAnimPos", &M_Bone::fAnimPos)
        .Field("fAnimAngle", &M_Bone::fAnimAngle)
        .Field("fAnimScale", &M_Bone::fAnimScale)
        .Field("fPhysicsMotorSpeed", &M_Bone::fPhysicsMotorSpeed)
        .Field("fTargetBone", &M_Bone::fTargetBone)
        .Field("fIKLock", &M_Bone::fIKLock)
        .Field("fIKParentTarget", &M_Bone::fIKParentTarget)
        .Field("fIKGlobalAngle", &M_Bone::fIKGlobalAngle)
        .Field("fBoneDynamics", &M_Bone::fBoneDynamics)
        .Field("fPos", &M_Bone::fPos)
        .Field("fAngle", &M_Bone::fAngle)
        .Field("fScale", &M_Bone::fScale)
        .Field("fTempPos", &M_Bone::fTempPos)
        .Field("fTempLength", &M_Bone::fTempLength)
        .Field("fTempAngle", &M_Bone::fTempAngle)
        .Field("fTempScale", &M_Bone::fTempScale)
        .Field("fRestMatrix", &M_Bone::fRestMatrix)
        .Field("fMovedMatrix", &M_Bone::fMovedMatrix)
        .Field("fPtMatrix", &M_Bone::fPtMatrix);
}

}  // namespace

// The bone class is registered before the skeleton, whose methods hand bones to scripts.
void BindSkeleton(LuaModule& vexo) {
    // Held in a variable because two helpers add to it one after the other; the skeleton below is
    // done in one chain and needs none.
    LuaClass<M_Bone> bone(vexo, "M_Bone");
    BindBoneSettings(bone);
    BindBoneMotion(bone);

    // GetBone is overloaded on an index and on a name. Pick separates the two, and each also has a
    // script name of its own: Bone takes the index and BoneByName the name, while GetBone serves
    // both. The bones returned belong to the skeleton, hence kGivingPart around each of these and
    // around AddBone. The braced lists supply trailing arguments that a script leaves out, since
    // member pointers carry no defaults: IKAngleSolver gets 1, false, false for its last three,
    // and UpdateBoneMatrix gets M_Bone::kNone.
    LuaClass<M_Skeleton>(vexo, "M_Skeleton")
        .Method({"CountBones", "GetNumBones"}, &M_Skeleton::GetNumBones)
        .Method({"CountVisibleBones", "GetNumVisibleBones"}, &M_Skeleton::GetNumVisibleBones)
        .Method({"Bone", "GetBone"}, kGivingPart<Pick<M_Bone*(int) const>(&M_Skeleton::GetBone)>)
        .Method({"BoneByName", "GetBone"}, kGivingPart<Pick<M_Bone*(const char*) const>(&M_Skeleton::GetBone)>)
        .Method({"BoneID", "GetBoneID"}, kAcceptingNil<&M_Skeleton::GetBoneID>)
        .Method("SelectedBoneID", &M_Skeleton::SelectedBoneID)
        .Method("SelectNone", &M_Skeleton::SelectNone)
        .Method("SelectAll", &M_Skeleton::SelectAll)
        .Method("SelectInverse", &M_Skeleton::SelectInverse)
        .Method("SelectConnected", &M_Skeleton::SelectConnected)
        .Method("UpdateBoneMatrix", &M_Skeleton::UpdateBoneMatrix, {M_Bone::kNone})
        .Method("AddBone", kGivingPart<Pick<M_Bone*(int)>(&M_Skeleton::AddBone)>)
        .Method("DeleteBone", &M_Skeleton::DeleteBone, {0})
        .Method("CountBoneChildren", &M_Skeleton::CountBoneChildren, {false})
        .Method("GetFirstChildBone", &M_Skeleton::GetFirstChildBone, {false})
        .Method("IsBoneChild", &M_Skeleton::IsBoneChild)
        .Method("IsBoneParent", &M_Skeleton::IsBoneParent)
        .Method("IsAncestorSelected", &M_Skeleton::IsAncestorSelected)
        .Method("NearestBone", &M_Skeleton::NearestBone)
        .Method("TargetOfBone", &M_Skeleton::TargetOfBone)
        .Method("IsBoneATarget", &M_Skeleton::IsBoneATarget)
        .Method("TargetOfBoneChain", &M_Skeleton::TargetOfBoneChain)
        .Method("LockBone", &M_Skeleton::LockBone)
        .Method("UnlockBone", &M_Skeleton::UnlockBone)
        .Method("IKAngleSolver", &M_Skeleton::IKAngleSolver, {1, false, false})
        .Field("fBindingMode", &M_Skeleton::fBindingMode);
}
