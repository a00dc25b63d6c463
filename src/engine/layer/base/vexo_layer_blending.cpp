/*
 * Turns the present angles of bones into a weighted mix of the actions named after them. A source
 * layer is chosen first, either this one or a controlling bone layer; each of its bones then
 * contributes up to two actions, each with a weight and a frame, and BlendActions applies the
 * collected list to this layer. A layer with bones of its own can be blended twice, with the outer
 * bones going first.
 */
#include <algorithm>

#include "engine/layer/base/action_blend.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/skeleton/bone.h"
#include "engine/skeleton/skeleton.h"

namespace {

bool HasBoneForAction(const M_Skeleton* skeleton, const QK_String& name) {
    // A bone's second action carries its name plus " 2", so "Arm 2" matches a bone of that very
    // name or one called "Arm".
    const QK_String boneName = name.EndsWith(" 2") ? name.LeftToLast(' ') : QK_String();
    return skeleton && (skeleton->GetBone(name) || (!boneName.IsEmpty() && skeleton->GetBone(boneName)));
}

bool HasSmartBones(const VexoLayer& layer) {
    return layer.CountPoses() > 0 && layer.Skeleton() && layer.Skeleton()->GetNumBones() > 0;
}

/// Whether an action sweeps the bone through its rest angle, and so says something even about a bone at rest.
bool PassesThrough(const AnimVal* action, float rest) {
    // A missing action gives 0 and stops at the test below before it is dereferenced. With rest at
    // 0, values of -0.5 at frame 1 and 0.5 at the last key have a negative product, so the action
    // passes through rest.
    const int last = action ? action->GetKeyWhen(action->CountKeys() - 1) : 0;
    return last >= 2 && (action->GetValue(1) - rest) * (action->GetValue(last) - rest) < 0;
}

/// Adds the shares of a bone's one or two actions, as its present angle selects them.
void AddActionsOfBone(const M_Bone& bone, const VexoLayer& source, std::vector<WeightedAction>& actions) {
    const AnimVal& angle = bone.fAnimAngle;
    const QK_String names[] = {bone.Name(), SecondActionName(bone.Name())};
    const auto actionNamed = [&](const QK_String& name) { return static_cast<AnimVal*>(angle.PoseByName(name)); };
    const AnimVal* timelines[] = {source.HasPose(names[0]) ? actionNamed(names[0]) : nullptr, actionNamed(names[1])};

    const int restFrame = source.TimingOffset();
    // Rest is the angle at frame 0, unless the layer's timing starts earlier and there is a key at
    // that start.
    const float rest = angle.GetValue(restFrame < 0 && angle.HasKey(restFrame) ? restFrame : 0);
    const float turn = bone.fAngle - rest;
    if (std::abs(turn) < kEpsilon && !PassesThrough(timelines[0], rest) && !PassesThrough(timelines[1], rest))
        return;

    for (int i = 0; i < 2; ++i) {
        if (!timelines[i])
            continue;
        // The action's own timeline records the bone's angle, so the frame whose angle is nearest
        // the present one shows how far to play it.
        const int frame = timelines[i]->ClosestFrameToValue(bone.fAngle, true);
        const bool isSinglePose = timelines[i]->Duration() < 2;
        float weight = 1;
        // Of a pair, each action serves its own direction.
        if (isSinglePose || i == 1 || source.HasPose(names[1])) {
            // How far the action turns the bone from rest. With a reach of 0.8, a turn of 0.2
            // gives a ratio of 0.25, and a turn of -0.2 gives a negative one, which skips the
            // action. A reach near zero is skipped before the division.
            const float reach = timelines[i]->GetValue(frame) - rest;
            if (std::abs(reach) < kEpsilon || turn / reach < kEpsilon)
                continue;
            // A single pose is scaled by the ratio, capped at 1 when the bone turns further than
            // the pose. A longer action gets full weight, since its frame already reflects the
            // angle.
            weight = isSinglePose ? std::min(turn / reach, 1.0f) : 1;
        }
        actions.push_back({names[i], weight, frame});
    }
}

}  // namespace

bool VexoLayer::IsSmartBonePose(const char* name) const {
    return HasPose(name) && (HasBoneForAction(Skeleton(), name) || HasBoneForAction(ControllingSkeleton(), name));
}

void VexoLayer::BlendPoses(int frame, bool relative, int count, const QK_String* names, const float* weights) {
    BlendPosesWithMode(frame, relative ? RS_POSEBM_RELATIVETODEFAULT : RS_POSEBM_STANDARD, count, names, weights,
                       nullptr);
}

void VexoLayer::BlendPosesWithMode(int frame, int mode, int count, const QK_String* names, const float* weights,
                                   const int* frames) {
    std::vector<WeightedAction> actions;
    // Without `frames`, each action is taken at its frame 1.
    for (int i = 0; i < count; ++i)
        actions.push_back({names[i], weights[i], frames ? frames[i] : 1});
    BlendActions(*this, frame, mode, actions);
}

/// The bone layer whose bones and actions are read; null when there is none.
VexoLayer* VexoLayer::SmartBoneSource(int kind) {
    // Relies on the order of the kinds: kSmartBonesOnPoints must stay the lowest and
    // kOuterSmartBonesOnLayer the highest.
    if (kind < kSmartBonesOnPoints || kind > kOuterSmartBonesOnLayer)
        return nullptr;
    // The layer's own bones take precedence. Without them kSmartBonesOnLayer falls back to the
    // controlling layer, while kSmartBonesOnOwnBones has no source.
    if ((kind == kSmartBonesOnOwnBones || kind == kSmartBonesOnLayer) && HasSmartBones(*this))
        return this;
    if (kind == kSmartBonesOnOwnBones)
        return nullptr;
    VexoLayer* source = kind == kOuterSmartBonesOnBones ? ControllingBoneLayer() : ControllingSmartBoneLayer();
    return source && source->CountPoses() > 0 ? source : nullptr;
}

bool VexoLayer::BlendSmartBoneActions(int frame, int kind) {
    const VexoLayer* source = SmartBoneSource(kind);
    if (!source)
        return false;
    // Recurses once at most, because the outer kind doesn't meet this condition itself.
    const bool outerBlended =
        kind == kSmartBonesOnLayer && source == this && BlendSmartBoneActions(frame, kOuterSmartBonesOnLayer);

    std::vector<WeightedAction> actions;
    for (const auto& [id, bone] : source->Skeleton()->Bones()) {
        // A bone whose action is being edited is left out, or that action would be blended on top
        // of the pose under edit.
        const bool beingEdited =
            IsEditingPose() && (fCurrentAction == bone.Name() || fCurrentAction == SecondActionName(bone.Name()));
        if (bone.fAnimAngle.PoseCount() > 0 && !beingEdited)
            AddActionsOfBone(bone, *source, actions);
    }

    // The outer kinds differ only in where the bones come from. BlendActions is told what to
    // change, so kOuterSmartBonesOnBones is passed on as kSmartBonesOnOwnBones.
    const bool outer = kind == kOuterSmartBonesOnBones || kind == kOuterSmartBonesOnLayer;
    const int ownKind = kind == kOuterSmartBonesOnBones ? kSmartBonesOnOwnBones : kSmartBonesOnLayer;
    BlendActions(*this, frame, outer ? ownKind : kind, actions);
    return outerBlended || !actions.empty();
}

void VexoLayer::BlendSmartBonesOnLayer(int frame) {
    // The group is sorted again only after some action contributed, and the cast below depends on
    // the IsGroupType check.
    if (!BlendSmartBoneActions(frame, kSmartBonesOnLayer) || !IsGroupType())
        return;
    if (auto& group = static_cast<GroupLayer&>(*this); group.IsDepthSorted() || group.IsLayerOrdered())
        group.DepthSort(nullptr);
}
