/*
 * Adds two channel groups to those of the base layer: one with a channel for each overridden
 * figure parameter, one with the channel of the selected parameter. Both work through callbacks
 * that ask the layer at call time, so they follow the selection and the overrides as these change.
 * The selected channel is named after its part and parameter.
 */
#include "base/text/app_strings.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/mesh3d/zelko_actor_group.h"

namespace {

using enum ChannelGroup::Flags;

Mesh3DLayer& AsModel(VexoLayer& layer) {
    return static_cast<Mesh3DLayer&>(layer);
}

/// The override channel of the selected parameter of the selected part, if it has one.
AnimChannel* SelectedParameterChannel(Mesh3DLayer& layer, ZelkoActorGroup** part = nullptr) {
    ZelkoActorGroup* group =
        layer.SelectedZelkoActorGroup() >= 0 && layer.SelectedZelkoActorGroup() < layer.CountZelkoActorGroups()
            ? layer.GetZelkoActorGroup(layer.SelectedZelkoActorGroup())
            : nullptr;
    // Set before the parameter is checked, so the caller may get a group along with a null
    // channel.
    if (part)
        *part = group;
    if (!group || group->fSelectedParameter < 0 || group->fSelectedParameter >= group->CountParameters())
        return nullptr;
    return group->Parameter(group->fSelectedParameter, false);
}

constexpr ChannelGroup kGroups[] = {
    {CHANNEL_ZELKO, "channel_zelko", "/Animation/Channels/ZelkoParameters=Zelko Parameters",
     [](VexoLayer& layer, int sub, VexoDoc*) { return AsModel(layer).GetOverrideZelkoParm(sub); }, kNoCurve,
     [](VexoLayer& layer) { return AsModel(layer).CountOverrideZelkoParms(); }},
    {CHANNEL_ZELKO_SEL, "channel_zelko_sel", "/Animation/Channels/SelectedZelkoParameter=Selected Zelko Parameter",
     [](VexoLayer& layer, int, VexoDoc*) { return SelectedParameterChannel(AsModel(layer)); },
     kSelectionBased | kSeparatorAfter,
     [](VexoLayer& layer) { return SelectedParameterChannel(AsModel(layer)) ? 1 : 0; }},
};

// Has to match the place of channel_zelko_sel in the list from Groups(), as GetChannelInfo
// compares its index with it.
constexpr int kSelectedParameterGroup = 3;

}  // namespace

ChannelGroups Mesh3DLayer::Groups() const {
    static const std::vector<ChannelGroup> groups = InsertChannelGroups(kGroups, VexoLayer::Groups());
    return groups;
}

void Mesh3DLayer::GetChannelInfo(int index, VexoLayerChannel* info, bool visibleOnly) {
    VexoLayer::GetChannelInfo(index, info, visibleOnly);
    if (index != kSelectedParameterGroup || info->noNames)
        return;
    ZelkoActorGroup* part = nullptr;
    // A channel that is not null implies a group, so part can be used here.
    if (SelectedParameterChannel(*this, &part))
        info->name = QK_String(part->fExternalName) + " " + part->ParameterName(part->fSelectedParameter);
}
