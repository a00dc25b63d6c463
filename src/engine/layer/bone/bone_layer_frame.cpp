/*
 * Poses the skeleton for a frame, then lets the group evaluate the rest. PoseAt() works in stages
 * that build on each other: channel values, smart bone actions, locks and targets, simulated
 * bodies, springs, and a second blend if something turned the bones on the way. Stages change
 * fPos, fAngle and fScale, and the matrices must be rebuilt before a later stage relies on them.
 * Between poses, fCurFrame tells the springs which frame came before.
 */
#include <algorithm>

#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/bone/bone_dynamics.h"
#include "engine/layer/bone/bone_layer.h"
#include "engine/layer/bone/bone_reaching.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/layer_start_frame.h"
#include "engine/vexo_globals.h"

namespace {

/// Frames. Any swing has long died down by then.
constexpr int64_t kLongestCatchUp = 100000;

void RebuildMatrices(M_Skeleton& skeleton) {
    skeleton.EvaluateFixedAngleBones();
    skeleton.UpdateBoneMatrix();
}

void ReadChannels(M_Bone& bone, int layerFrame) {
    // Read before the channels move, since the old value is gone afterwards. A switch in either
    // direction restarts the bone's dynamics.
    const bool wasDynamic = bone.fBoneDynamics.value;
    for (AnimChannel* channel : bone.Channels())
        channel->SetCurFrame(layerFrame);
    if (VexoGlobals::FBXPreviewMode)
        bone.fAnimScale.SetCurFrame(0);
    if (bone.fBoneDynamics.value != wasDynamic)
        RestartDynamics(bone);

    bone.fPos = bone.fAnimPos.value;
    bone.fAngle = bone.ConstrainAngle(bone.fAnimAngle.value);
    bone.fScale = bone.fAnimScale.value;
}

void TakeKeyedPose(M_Bone& bone, int layerFrame) {
    bone.fPos = bone.fAnimPos.GetValue(layerFrame);
    bone.fAngle = bone.fAnimAngle.GetValue(layerFrame);
    bone.fScale = bone.fAnimScale.GetValue(layerFrame);
}

}  // namespace

void BoneLayer::SetCurFrame(int docFrame) {
    const bool withDynamics = fDoc && HasDynamicBones(*fSkeleton);
    int64_t first = docFrame;
    // From frame 10 to 15 this starts at 11 and poses five frames. From 20 back to 15, the clamp
    // turns 21 into 15, so just the target is posed. The 64-bit sums cannot overflow near the ends
    // of int.
    if (withDynamics && !AncestorParticleLayer())  // Springs cannot skip frames.
        first = std::clamp(CurDocFrame() + int64_t{1}, first - kLongestCatchUp, first);
    {
        // The loop moves fCurFrame along for SwingBones(). The scope ends before
        // GroupLayer::SetCurFrame(), so that call starts from the frame that was shown before.
        const ScopedValue shownFrame(fCurFrame);
        for (int64_t frame = first; frame <= docFrame; ++frame) {
            PoseAt(int(frame), withDynamics);
            fCurFrame = DocToLayerFrame(int(frame));
        }
    }
    GroupLayer::SetCurFrame(docFrame);
}

/// `fCurFrame` is still the frame of the pose before.
void BoneLayer::PoseAt(int docFrame, bool withDynamics) {
    M_Skeleton& skeleton = *fSkeleton;
    const int layerFrame = DocToLayerFrame(docFrame);
    const bool hasBodies = ValidateBonePhysics(docFrame) && docFrame > PageStartFrame(*this);
    const bool simulated = hasBodies && !fPhysicsOptions.fStaticBody;

    for (auto [id, bone] : skeleton.Bones())
        ReadChannels(bone, layerFrame);
    if (hasBodies)
        DriveBoneBodies(docFrame);
    const bool blended = BlendSmartBones(docFrame);
    RebuildMatrices(skeleton);

    bool reached = docFrame >= 1 && HoldLockedBones(skeleton, layerFrame);
    // `|=` does not short-circuit, so targets are reached for even when a lock has already moved a
    // bone.
    reached |= docFrame >= 1 && ReachForTargets(skeleton, layerFrame, fCurrentAction);
    if (simulated)
        ReadBoneBodies(docFrame);
    RebuildMatrices(skeleton);

    const bool swung = withDynamics && SwingBones(docFrame);
    if (simulated && !fRenderingPerspectiveShadow)
        RecordBoneBodies(layerFrame);
    // Bones that something else has turned may drive actions too.
    if ((reached || (blended && (simulated || swung))) && BlendSmartBones(docFrame))
        RebuildMatrices(skeleton);
}

bool BoneLayer::BlendSmartBones(int docFrame) {
    // Both blends have to run, so the first result is stored and tested last.
    const bool own = BlendSmartBoneActions(docFrame, kSmartBonesOnOwnBones);
    return BlendSmartBoneActions(docFrame, kOuterSmartBonesOnBones) || own;
}

bool BoneLayer::SwingBones(int docFrame) {
    const int layerFrame = DocToLayerFrame(docFrame);
    // At or before the start frame the springs restart. Elsewhere they can step only from the
    // frame directly before, so after a jump back the bones stay unswung.
    const bool restart = layerFrame <= fDoc->StartFrame();
    if (!restart && layerFrame != fCurFrame + int64_t{1})
        return false;
    QK_Matrix toDocument;
    GetFullTransform(docFrame, &toDocument, nullptr);
    if (!StepDynamics(*fSkeleton, toDocument, 1 / fDoc->Fps(), restart))
        return false;
    RebuildMatrices(*fSkeleton);
    return true;
}

void BoneLayer::UpdateSkeletonFrame(int layerFrame) {
    for (auto [id, bone] : fSkeleton->Bones()) {
        TakeKeyedPose(bone, layerFrame);
        bone.fAngle = bone.ConstrainAngle(bone.fAngle);
    }
    RebuildMatrices(*fSkeleton);
}

void BoneLayer::RestoreKeyedPose() {
    for (auto [id, bone] : fSkeleton->Bones())
        TakeKeyedPose(bone, fCurFrame);
}
