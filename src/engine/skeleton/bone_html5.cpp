#include <algorithm>

#include "base/io/qk_io_stream.h"
#include "engine/io/type_tag.h"
#include "engine/skeleton/ik_chain.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_timeline.h"

namespace {

bool IsEverOn(const AnimBool& channel) {
    return channel.GetValue(0) || channel.CountKeys() > 1;
}

/// A lock, or a target that a bone reaches for, turns the bones above it too, as far as they form a single chain.
bool IsTurnedByLockOrTarget(const M_Bone& bone) {
    const M_Skeleton& skeleton = *bone.fSkeleton;
    int id = skeleton.GetBoneID(&bone);
    while (!IsEverOn(skeleton.GetBone(id)->fIKLock) && skeleton.TargetOfBone(id, 0) == M_Bone::kNone) {
        if (skeleton.CountBoneChildren(id) != 1)
            return false;
        id = skeleton.GetFirstChildBone(id);
    }
    return true;
}

/// What stepping through a lock changes in a bone: it keys the angle, and makes steps of the pinned place's keys. A
/// simulation keys the place and the angle. A layer's script may delete the bone while the story is stepped.
struct SavedChannels {
    explicit SavedChannels(M_Bone& bone)
        : fBone(&bone),
          fPos(bone.fAnimPos),
          fAngle(bone.fAnimAngle),
          fParentTarget(bone.fIKParentTarget),
          fGlobalAngle(bone.fIKGlobalAngle) {}

    void Restore(const M_Skeleton& skeleton) const {
        if (skeleton.GetBoneID(fBone) == M_Bone::kNone)
            return;
        fBone->fAnimPos = fPos;
        fBone->fAnimAngle = fAngle;
        fBone->fIKParentTarget = fParentTarget;
        fBone->fIKGlobalAngle = fGlobalAngle;
    }

    M_Bone* fBone;
    AnimVec2 fPos;
    AnimVal fAngle;
    AnimVec2 fParentTarget;
    AnimVal fGlobalAngle;
};

/// Whether a smart bone's action keys the channel, which the player, having no actions, would leave as it is.
bool IsPosedByAction(const AnimChannel& channel, const SkeletonTimeline& timeline) {
    for (int index = 0; index < channel.PoseCount(); ++index) {
        if (timeline.IsSmartBoneAction(channel.PoseName(index)))
            return true;
    }
    return false;
}

bool IsPosedByAction(const M_Bone& bone, const SkeletonTimeline& timeline) {
    return IsPosedByAction(bone.fAnimAngle, timeline) || IsPosedByAction(bone.fAnimPos, timeline) ||
           IsPosedByAction(bone.fAnimScale, timeline);
}

/// Whether the player would turn the bone otherwise than the program does.
bool NeedsBaking(const M_Bone& bone, const SkeletonTimeline& timeline) {
    return IsTurnedByLockOrTarget(bone) || IsEverOn(bone.fBoneDynamics) || bone.fFixedAngle ||
           timeline.SimulatesBone(bone) || IsPosedByAction(bone, timeline);
}

}  // namespace

std::vector<M_Skeleton::BakedBone> M_Skeleton::BakedBones(const QK_Message& options) {
    std::vector<BakedBone> baked(static_cast<size_t>(GetNumBones()));
    SkeletonTimeline* timeline = SkeletonTimeline::FromOptions(options);
    bool any = false;
    bool movesOn = false;  // after the layer's last key, as springs and simulations do
    for (auto [id, bone] : Bones()) {
        if (!timeline || !NeedsBaking(bone, *timeline))
            continue;
        // The smart bone of an action may be another layer's, keyed past this one's last key.
        movesOn |= IsEverOn(bone.fBoneDynamics) || timeline->SimulatesBone(bone) || IsPosedByAction(bone, *timeline);
        BakedBone& channels = baked[size_t(id)];
        channels.fAngle = bone.fAnimAngle;
        channels.fAngle->SetActivePose(nullptr);
        if (timeline->SimulatesBone(bone) || IsPosedByAction(bone.fAnimPos, *timeline)) {
            channels.fPos = bone.fAnimPos;
            channels.fPos->SetActivePose(nullptr);
        }
        // Inverse kinematics may stretch it, as may an action.
        if (bone.fMaxAutoScaling > IKChain::kLeastStretch || IsPosedByAction(bone.fAnimScale, *timeline)) {
            channels.fScale = bone.fAnimScale;
            channels.fScale->SetActivePose(nullptr);
        }
        any = true;
    }
    if (!any)
        return baked;

    // A layer's script may add or delete bones while the story is stepped, which moves the others' ids: what is baked
    // follows its bone, and a bone that went is passed over.
    std::vector<std::pair<M_Bone*, BakedBone>> byBone;
    for (auto [id, bone] : Bones())
        byBone.emplace_back(&bone, std::move(baked[size_t(id)]));
    std::vector<SavedChannels> saved;
    for (auto [id, bone] : Bones())
        saved.emplace_back(bone);
    const int startFrame = timeline->CurDocFrame();
    const int duration = movesOn ? std::max(timeline->AnimDuration(), timeline->EndFrame()) : timeline->AnimDuration();
    timeline->SetDocFrame(0);
    for (int frame = 1; frame <= duration; ++frame) {
        timeline->SetDocFrame(frame);
        const int layerFrame = timeline->DocToLayerFrame(frame);
        if (layerFrame <= 0)
            continue;
        // The last frame holds to the end, and a key of the bone's own between the baked ones would take the
        // player back to the keyed value: both get what the bone really takes too.
        const bool keyed = frame % 2 == 1 || frame == duration;
        for (auto& [kept, channels] : byBone) {
            if ((!channels.fPos && !channels.fAngle && !channels.fScale) || GetBoneID(kept) == M_Bone::kNone)
                continue;
            const M_Bone& bone = *kept;
            if (channels.fPos && (keyed || channels.fPos->HasKey(layerFrame)))
                channels.fPos->SetValue(layerFrame, bone.fPos);
            if (channels.fAngle && (keyed || channels.fAngle->HasKey(layerFrame)))
                channels.fAngle->SetValue(layerFrame, bone.fAngle);
            if (channels.fScale && (keyed || channels.fScale->HasKey(layerFrame)))
                channels.fScale->SetValue(layerFrame, bone.fScale);
        }
    }
    for (const SavedChannels& channels : saved)
        channels.Restore(*this);
    timeline->SetDocFrame(startFrame);
    baked.assign(static_cast<size_t>(GetNumBones()), {});
    for (auto& [kept, channels] : byBone) {
        if (const int id = GetBoneID(kept); id != M_Bone::kNone)
            baked[size_t(id)] = std::move(channels);
    }
    return baked;
}

void M_Bone::ExportHTML5(QK_IoStream* stream, QK_Message& options, const AnimVec2& pos, const AnimVal& angle,
                         const AnimVal& scale) const {
    stream->Write('{');
    stream->JSONWrite(kTypeTagKey, "M_Bone", true);
    stream->JSONWrite("parent", fSkeleton ? fSkeleton->ParentOf(fSkeleton->GetBoneID(this)) : fParent, true);
    stream->JSONWrite("angleControlParent", fAngleControlParent, true);
    stream->JSONWrite("angleControlScale", fAngleControlScale, true);
    stream->JSONWrite("posControlParent", fPosControlParent, true);
    stream->JSONWrite("posControlScale", fPosControlScale, true);
    stream->JSONWrite("scaleControlParent", fScaleControlParent, true);
    stream->JSONWrite("scaleControlScale", fScaleControlScale, true);
    stream->JSONWrite("length", fLength, true);
    stream->JSONWrite("strength", fStrength, true);
    stream->JSONWrite("offset", fOffset, true);
    stream->JSONWrite("constraints", fConstraints, true);
    stream->JSONWrite("minConstraint", fMinConstraint, true);
    stream->JSONWrite("maxConstraint", fMaxConstraint, true);
    stream->JSONWrite("scalingMode", fScalingMode, true);
    stream->JSONWrite("squashStretchScaling", fSquashStretchScaling, true);

    const auto exportChannel = [&](const char* key, const AnimChannel& channel, const char* ending) {
        stream->JSONWriteKey(key);
        channel.ExportHTML5(stream, options);
        stream->Write(ending);
    };
    exportChannel("animPos", pos, ",\\\n");
    exportChannel("animAngle", angle, ",\\\n");
    exportChannel("animScale", scale, "\\\n}");
}
