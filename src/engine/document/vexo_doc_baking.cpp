/*
 * Replaces what the layers' channels and bones evaluate to with step keys, one timeline at a time.
 * BakeAnimation activates a timeline and steps through its frames, while BakeLayerAnimation goes
 * down the layer tree and sets aside the values that plain keys would not reproduce. A last pass
 * at frame 0 copies those samples into the channels and deletes them. The channels' own keys must
 * stay untouched until that pass, because every later frame is still evaluated from them.
 */
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/typed_channel.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/skeleton/skeleton.h"

namespace {

/// Samples wait in an action of this name, so that they do not change the animation that is still being sampled.
constexpr const char* kSamplesAction = "_QK_Temp_Bake_";
constexpr int kLastShapeChannelGroup = 10047;

// The key closest to the frame speaks for it. A linear key with an interval of 2 is not plain, so
// Sample records the frame even where the values agree.
bool IsPlainlyInterpolated(const AnimChannel& channel, int frame) {
    InterpSetting interp;
    channel.GetKeyInterpByID(channel.GetClosestKeyID(frame), interp);
    const int mode = interp.interpMode;
    return (mode == INTERP_LINEAR || mode == INTERP_SMOOTH || mode == INTERP_STEP) && interp.hold <= 0 &&
           !interp.stagger && interp.interval <= 1;
}

template <class Value, class Cached>
void Sample(ValueChannel<Value, Cached>& channel, int frame, const Cached& evaluated) {
    if (evaluated == Cached(channel.GetValue(frame)) && IsPlainlyInterpolated(channel, frame))
        return;
    // The caller may pass channel.value itself, which the switch of poses below can overwrite, so
    // the sample is copied first.
    const Cached sample = evaluated;
    if (!channel.PoseByName(kSamplesAction)) {
        // Activating the samples action is what lets PoseByName find it below. The active pose and
        // the shown value are then put back, so that the channel looks unchanged to the rest of
        // the frame.
        const Cached shown = channel.value;
        const QK_String active = channel.ActivePose();
        channel.SetActivePose(kSamplesAction);
        channel.SetActivePose(active);
        channel.value = shown;
    }
    auto& samples = static_cast<ValueChannel<Value, Cached>&>(*channel.PoseByName(kSamplesAction));
    samples.SetCurFrame(frame);
    samples.value = sample;
    samples.StoreValue();
}

/// What a skeleton works out for its bones is kept in them, and not in their channels.
void SampleBones(M_Skeleton& skeleton, int frame) {
    for (auto [id, bone] : skeleton.Bones()) {
        Sample(bone.fAnimAngle, frame, bone.fAngle);
        Sample(bone.fAnimPos, frame, bone.fPos);
        Sample(bone.fAnimScale, frame, bone.fScale);
    }
}

template <class Channel>
void KeySamples(Channel& channel) {
    const auto* samples = static_cast<const Channel*>(channel.PoseByName(kSamplesAction));
    if (!samples)
        return;
    for (int id = 0; id < samples->CountKeys(); ++id) {
        const int frame = samples->GetKeyWhen(id);
        // The channel keeps its own value at frame 0, whatever the samples action holds there.
        if (frame == 0)
            continue;
        channel.SetValue(frame, samples->GetValueByID(id));
        InterpSetting step;
        step.interpMode = INTERP_STEP;
        step.interval = 1;
        channel.SetKeyInterp(frame, step);
    }
    // Samples left behind would be mixed with those of the next timeline. The pointer above must
    // not be used after this.
    channel.DeletePose(kSamplesAction);
}

}  // namespace

void VexoDoc::BakeLayerAnimation(bool skipShapeChannels, bool sampling, VexoLayer* layer) {
    // Each layer maps the document's frame to its own time, and children do so again for
    // themselves.
    const int frame = layer->DocToLayerFrame(fCurFrame);
    if (sampling && layer->CurFrame() != frame)
        return;  // A hidden layer has not been evaluated.

    layer->ForEachChannel([&](AnimChannel& channel, int groupID, int) {
        const bool ofShapes = groupID >= CHANNEL_POINT && groupID <= kLastShapeChannelGroup;
        if (groupID == CHANNEL_LAYER_MARKERS || (skipShapeChannels && ofShapes))
            return;
        // A channel that stands at another frame is not sampled, as its value belongs to that
        // frame. Keying makes no such check, so layers hidden at frame 0 still receive their keys.
        VisitTypedChannel(channel, [&](auto& typed) {
            if (!sampling)
                KeySamples(typed);
            else if (typed.CurFrame() == frame)
                Sample(typed, frame, typed.value);
        });
    });
    if (sampling && layer->Skeleton())
        SampleBones(*layer->Skeleton(), frame);
    for (const auto& child : layer->Children())
        BakeLayerAnimation(skipShapeChannels, sampling, child.get());
}

void VexoDoc::BakeAnimation(bool skipShapeChannels) {
    if (CountLayers() == 0)
        return;
    const auto activate = [this](const char* action) {
        for (const auto& layer : Layers())
            layer->ActivatePose(action, true);
    };
    const auto bakeFrame = [&](int frame, bool sampling) {
        SetCurFrame(frame, false);
        for (const auto& layer : Layers())
            BakeLayerAnimation(skipShapeChannels, sampling, layer.get());
    };

    // The list of timelines comes from the last top-level layer alone, and back() needs the check
    // for an empty document above.
    const VexoLayer& top = *Layers().back();
    QK_StringList timelines = {""};
    for (int index = 0; index < top.CountPoses(); ++index) {
        if (!top.IsSmartBonePose(top.PoseName(index)))
            timelines.Add(top.PoseName(index));
    }
    const int shownFrame = fCurFrame;
    for (const QK_String& timeline : timelines) {
        activate(timeline.IsEmpty() ? nullptr : timeline.Buffer());
        SetCurFrame(0, false);
        // With an EndFrame() of 24, frames 1 to 23 are sampled, in rising order from the evaluated
        // frame 0.
        for (int frame = 1, end = EndFrame(); frame < end; ++frame)
            bakeFrame(frame, true);
        bakeFrame(0, false);
    }
    activate(nullptr);
    SetCurFrame(shownFrame, false);
    SetDirty();
}
