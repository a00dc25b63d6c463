/*
 * Loads, saves and animates an effect by walking the fields of its description, where each fValue
 * yields the address of a setting within the effect. The channel lists are gathered afresh on each
 * call, so they follow the gradient stops as these come and go. An effect that does not follow its
 * layer offers no channels to the timeline, and its frame changes only reach FrameChanged.
 */
#include "engine/style/effects/described_effect.h"

#include <algorithm>

#include "engine/io/read_error.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/style/effects/effect_field_io.h"
#include "engine/style/effects/gradient_entry.h"

bool DescribedEffect::Load(QK_IoStream* stream, const char* activePose, const char*) {
    // Forgetting the frame makes the next SetCurFrame reach the newly read channels even if the
    // number is the same.
    fLastFrame.reset();
    for (const EffectField& field : Description().fFields) {
        // Fields are read in place: after a failure the earlier ones already hold their new
        // values.
        if (!ReadEffectField(stream, field, field.fValue(*this)))
            return FailRead(stream);
    }
    // Only now do the channels of the gradient stops exist, as reading replaces the stops.
    for (AnimChannel* channel : LayerChannels())
        channel->SetActivePose(activePose);
    return true;
}

void DescribedEffect::Save(QK_IoStream* stream, const char*) {
    for (const EffectField& field : Description().fFields)
        WriteEffectField(stream, field, field.fValue(*this));
}

void DescribedEffect::SetCurFrame(int frame) {
    if (fLastFrame == frame)
        return;
    // Set before FrameChanged, so that an override asking for the same frame again returns at
    // once.
    fLastFrame = frame;
    for (AnimChannel* channel : LayerChannels())
        channel->SetCurFrame(frame);
    FrameChanged();
}

void DescribedEffect::FollowLayer(const MeshLayer* layer) {
    if (layer)
        SetCurFrame(layer->CurFrame());
}

int DescribedEffect::CountChannels() const {
    return int(LayerChannels().size());
}

AnimChannel* DescribedEffect::GetChannel(int index) {
    const std::vector<AnimChannel*> channels = LayerChannels();
    return index >= 0 && index < int(channels.size()) ? channels[index] : nullptr;
}

// Takes in the channels of an effect that does not follow its layer too, and gives 0 when there
// are none.
int DescribedEffect::LongestChannel() const {
    int longest = 0;
    for (const AnimChannel* channel : AllChannels())
        longest = std::max(longest, channel->Duration());
    return longest;
}

std::vector<AnimChannel*> DescribedEffect::AllChannels() const {
    std::vector<AnimChannel*> channels;
    for (const EffectField& field : Description().fFields) {
        // The cast is there because fValue takes a mutable effect; only addresses are taken here.
        const EffectValue value = field.fValue(const_cast<DescribedEffect&>(*this));
        if (const auto* number = std::get_if<AnimVal*>(&value)) {
            channels.push_back(*number);
        } else if (const auto* color = std::get_if<AnimColor*>(&value)) {
            channels.push_back(*color);
        } else if (const auto* stops = std::get_if<GradientStops*>(&value)) {
            // Each stop adds its location, then its colour, so two stops take four indices in
            // GetChannel. The pointers last only as long as the stops.
            for (const auto& stop : **stops)
                channels.insert(channels.end(), {&stop->fLocation, &stop->fColor});
        }
    }
    return channels;
}

std::vector<AnimChannel*> DescribedEffect::LayerChannels() const {
    return Description().fFollowsLayer ? AllChannels() : std::vector<AnimChannel*>();
}
