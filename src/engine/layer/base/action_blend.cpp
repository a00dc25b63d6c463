/*
 * Blends weighted actions into a layer's channels at one document frame. BlendActions turns away
 * calls with nothing to do, then an ActionBlend visits the channels that the mode takes and either
 * averages the actions or adds up their differences from frame 0. Keyed modes store the result at
 * the target frame and go on to the child layers. The others leave it in the channel's present
 * value, from which the smart bone modes also move points and bones.
 */
#include "engine/layer/base/action_blend.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/typed_channel.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_point.h"
#include "engine/skeleton/bone.h"
#include "engine/skeleton/skeleton.h"

namespace {

/// A curvature of exactly 0 would lose the direction of a point's handles.
constexpr float kLeastCurvature = 0.001f;

/// Switches and texts cannot be mixed; the last action wins.
template <class Value>
concept Mixable = !std::is_same_v<Value, bool> && !std::is_same_v<Value, QK_String>;

template <Mixable Value>
Value Zero() {
    if constexpr (std::is_same_v<Value, QK_ColorVector>)
        return {0, 0, 0, 0};
    else
        return {};
}

/// sum + value × weight. A colour's own operators would leave its alpha out.
template <Mixable Value>
Value AddWeighted(Value sum, Value value, float weight) {
    Value result = sum + value * weight;
    if constexpr (std::is_same_v<Value, QK_ColorVector>)
        result.a = sum.a + value.a * weight;
    return result;
}

template <class Value>
Value Limited(Value value, int groupID) {
    if constexpr (std::is_same_v<Value, float>) {
        if (groupID == CHANNEL_CURVE && std::abs(value) < kLeastCurvature)
            return value < 0 ? -kLeastCurvature : kLeastCurvature;
        if (groupID == CHANNEL_POINT_COLOR_STRENGTH)
            return std::max(value, 0.0f);
    }
    return value;
}

// Weights may be negative, so it is their size that decides whether an action takes part.
bool Counts(const WeightedAction& action) {
    return std::abs(action.fWeight) >= kEpsilon;
}

/// One blend into one layer.
class ActionBlend {
public:
    // Only RS_POSEBM_RELATIVETODEFAULT starts from document frame 0; the other modes start from
    // the target frame. fStart copies fTarget, so fTarget has to stay declared before it. The
    // actions are held by reference and must outlive the blend.
    ActionBlend(VexoLayer& layer, int frame, int mode, const std::vector<WeightedAction>& actions)
        : fLayer(layer),
          fMode(mode),
          fActions(actions),
          fTarget(layer.DocToLayerFrame(frame)),
          fStart(mode == RS_POSEBM_RELATIVETODEFAULT ? layer.DocToLayerFrame(0) : fTarget) {}

    // Decides whether AddDifferences stores its result at fTarget or in channel.value, and whether
    // BlendActions goes on to the children.
    bool MakesKeys() const { return fMode < kSmartBonesOnPoints || fMode > kLastUnkeyedBlendMode; }

    void Run() {
        std::unordered_set<AnimChannel*> blended;  // A channel can stand in several groups.
        fLayer.ForEachChannel([&](AnimChannel& channel, int groupID, int sub) {
            // The insert comes last, so a channel refused under one group's ID can still be
            // blended when it turns up under another that the mode takes.
            if (channel.PoseCount() == 0 || !TakesGroup(groupID) || !TakesPart(channel) ||
                !blended.insert(&channel).second)
                return;
            VisitTypedChannel(channel, [&](auto& typed) {
                if (fMode == RS_POSEBM_STANDARD)
                    Average(typed, groupID);
                else
                    AddDifferences(typed, groupID, sub);
            });
        });
    }

private:
    bool IsSmart() const {
        return fMode == kSmartBonesOnPoints || fMode == kSmartBonesOnOwnBones || fMode == kSmartBonesOnLayer;
    }

    // The range tests rely on the order of the channel IDs: a new ID placed inside a range is
    // taken as well.
    bool TakesGroup(int id) const {
        switch (fMode) {
            case kSmartBonesOnPoints: return id >= CHANNEL_POINT && id <= CHANNEL_POINT_COLOR_STRENGTH;
            case kSmartBonesOnOwnBones: return id == CHANNEL_BONE || id == CHANNEL_BONE_T || id == CHANNEL_BONE_S;
            case kSmartBonesOnLayer:
                return (id >= CHANNEL_LAYER_T && id <= CHANNEL_LAYER_FOLLOW) ||
                       (id >= CHANNEL_LAYER_VIS && id <= CHANNEL_LAYER_ALPHA) || id == CHANNEL_SWITCH ||
                       id == CHANNEL_LAYER_ORDER;
            default: return true;
        }
    }

    // Needs at least one action, which BlendActions ensures, since none_of is true for an empty
    // list. The main timeline is recognised only as the first action.
    bool TakesPart(const AnimChannel& channel) const {
        // With the main timeline in the mix, every channel that a named action moves is brought toward it.
        const bool withTimeline = fActions.front().fName.IsEmpty() && Counts(fActions.front());
        // Smart modes accept an action's timeline of any length here; the others need at least one
        // that lasts exactly one frame.
        return std::ranges::any_of(fActions, [&](const WeightedAction& action) {
            const AnimChannel* timeline = channel.PoseByName(action.fName);
            return timeline && (withTimeline || Counts(action)) && (IsSmart() || timeline->Duration() == 1);
        });
    }

    template <class Value, class Cached>
    void Average(ValueChannel<Value, Cached>& channel, int groupID) const {
        // Read before the value at fTarget is overwritten, because in this mode fStart is the same
        // frame.
        const Value start = channel.GetValue(fStart);
        if constexpr (Mixable<Value>)
            channel.SetValue(fTarget, Zero<Value>());
        else
            channel.SetValue(fTarget, start);

        float total = 0;
        for (const WeightedAction& action : fActions) {
            if (Counts(action))
                total += channel.AddPose(action.fName, fTarget, action.fWeight);
        }
        // Below a total weight of 1 the starting value makes up the rest: a sum of 5 at total 0.25
        // with a start of 10 gives 5 + 10 × 0.75 = 12.5. From 1 upward the sum is divided instead,
        // so 30 at total 2 gives 15.
        if constexpr (Mixable<Value>) {
            const Value sum = channel.GetValue(fTarget);
            const Value mean =
                total < 1 ? AddWeighted(sum, start, 1 - total) : AddWeighted(Zero<Value>(), sum, 1 / total);
            channel.SetValue(fTarget, groupID == CHANNEL_CURVE ? Limited(mean, groupID) : mean);
        }
    }

    // Adds to the value at fStart each action's difference from the channel's frame 0, times its
    // weight. With 10 at fStart, 4 at frame 0 and an action value of 6 at weight 0.5, the result
    // is 10 + 2 × 0.5 = 11. Weights are not normalised, so a second such action makes it 12.
    // Switches and texts take the last counted action's value whole, whatever its weight.
    template <class Value, class Cached>
    void AddDifferences(ValueChannel<Value, Cached>& channel, int groupID, int sub) const {
        using Channel = ValueChannel<Value, Cached>;
        std::optional<Value> result;
        for (const WeightedAction& action : fActions) {
            // The cast relies on an action's timeline having the same value type as the channel it
            // belongs to.
            const auto* timeline = static_cast<Channel*>(channel.PoseByName(action.fName));
            if (!Counts(action) || !timeline || timeline->Duration() == 0)
                continue;
            if constexpr (Mixable<Value>) {
                const Value difference = AddWeighted(timeline->GetValue(action.fFrame), channel.GetValue(0), -1);
                result = AddWeighted(result ? *result : channel.GetValue(fStart), difference, action.fWeight);
            } else {
                result = timeline->GetValue(action.fFrame);
            }
        }
        // No action had anything to read, so the channel is left untouched rather than set to its
        // starting value.
        if (!result)
            return;

        if (MakesKeys())
            return channel.SetValue(fTarget, Limited(*result, groupID));
        if constexpr (Mixable<Value>) {
            if (!IsSmart())
                channel.SetValue(fTarget, Zero<Value>());
        }
        channel.value = Limited(*result, groupID);
        MoveItem(channel, groupID, sub);
    }

    // Points and bones keep their present state apart from their channels.

    void MoveItem(AnimChannel&, int, int) const {}

    // Channels of types without an overload of their own bind to the empty AnimChannel one above,
    // so a new kind of item needs its own overload here.
    void MoveItem(ValueChannel<QK_Vector2>& channel, int groupID, int sub) const {
        if (fMode == kSmartBonesOnPoints && groupID == CHANNEL_POINT)
            fLayer.VectorMesh()->GetPoint(sub)->fPos = channel.value;
        else if (fMode == kSmartBonesOnOwnBones && groupID == CHANNEL_BONE_T)
            fLayer.Skeleton()->GetBone(sub)->fPos = channel.value;
    }

    void MoveItem(ValueChannel<float>& channel, int groupID, int sub) const {
        if (fMode == kSmartBonesOnOwnBones && groupID == CHANNEL_BONE_S)
            fLayer.Skeleton()->GetBone(sub)->fScale = channel.value;
        else if (fMode == kSmartBonesOnOwnBones && groupID == CHANNEL_BONE)
            TurnBone(*fLayer.Skeleton()->GetBone(sub));
    }

    void TurnBone(M_Bone& bone) const {
        AnimVal& channel = bone.fAnimAngle;
        const bool ownAction = std::ranges::any_of(fActions, [&](const WeightedAction& action) {
            return action.fName == bone.Name() || action.fName == SecondActionName(bone.Name());
        });
        if (ownAction)  // A bone is not moved by the actions that it drives.
            channel.value = bone.fAngle;

        const float blended = channel.value;
        const VexoDoc* doc = fLayer.Doc();
        // At frame 0 with the bone tool active, the channel goes back to its frame 0 value and
        // only the bone turns. It turns only if the blend differs from the starting value, so a
        // blend that changes nothing leaves the bone's present angle alone.
        const bool tryingOut = doc && doc->CurFrame() == 0 && doc->IsBoneToolActive();
        if (tryingOut)
            channel.value = channel.GetValue(0);
        if (!tryingOut || std::abs(blended - channel.GetValue(fStart)) > kEpsilon)
            bone.fAngle = blended;

        if (bone.fConstraints) {
            // The limits are offsets from the angle of the first key: with a rest of 1 and limits
            // of -0.5 and 0.5, an angle of 1.8 becomes 1.5. This comes last so that it holds for a
            // blended and for a kept angle.
            const float rest = channel.GetValueByID(0);
            bone.fAngle = std::min(std::max(bone.fAngle, rest + bone.fMinConstraint), rest + bone.fMaxConstraint);
        }
    }

    VexoLayer& fLayer;
    const int fMode;
    const std::vector<WeightedAction>& fActions;
    const int fTarget;  // Layer frames: where the result goes, and where the value that it starts from is read.
    const int fStart;
};

}  // namespace

void BlendActions(VexoLayer& layer, int frame, int mode, const std::vector<WeightedAction>& actions) {
    // MoveItem uses the mesh and the skeleton without checking them, so a layer that lacks the one
    // its mode needs has to stop here.
    if (std::ranges::none_of(actions, Counts) || (mode == kSmartBonesOnPoints && !layer.VectorMesh()) ||
        (mode == kSmartBonesOnOwnBones && !layer.Skeleton()))
        return;

    ActionBlend blend(layer, frame, mode, actions);
    blend.Run();
    if (blend.MakesKeys()) {
        // Children get the document frame, since each converts it to its own layer frames.
        for (const auto& child : layer.Children())
            BlendActions(*child, frame, mode, actions);
    }
}
