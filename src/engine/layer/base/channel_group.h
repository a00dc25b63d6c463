#pragma once

#include <span>
#include <vector>

#include "base/text/qk_string.h"
#include "engine/layer/base/channel_ids.h"

class AnimChannel;
class QK_BaseImage;
class VexoDoc;
class VexoLayer;

/// One row of a layer's timeline: channels that are shown and keyed together.
struct ChannelGroup {
    enum Flags : unsigned {
        kSeparatorAfter = 1 << 0,
        kSelectionBased = 1 << 1,  ///< Repeats another group, for the selected items only.
        kOnOff = 1 << 2,
        kToggleOnClick = 1 << 3,
        kNoCurve = 1 << 4,
        kAngle = 1 << 5,
        kMarkers = 1 << 6,
    };

    int fID;
    const char* fIcon;  ///< A resource name.
    const char* fName;  ///< A key and its default text.
    /// Asked only for 0 <= sub < count; may answer null. `doc` is null when the document's channels are not wanted.
    AnimChannel* (*fChannel)(VexoLayer& layer, int sub, VexoDoc* doc);
    unsigned fFlags = 0;
    int (*fCount)(VexoLayer& layer) = nullptr;  ///< Null for one channel.
    /// Lists all the channels in order, for a group in which finding one takes a search.
    std::vector<AnimChannel*> (*fList)(VexoLayer& layer) = nullptr;

    int Count(VexoLayer& layer) const { return fCount ? fCount(layer) : 1; }
};

using ChannelGroups = std::span<const ChannelGroup>;

/// The `fChannel` of a group that is one member of a kind of layer: `MemberChannel<&AudioLayer::fAudioLevel>`.
template <auto kMember>
AnimChannel* MemberChannel(VexoLayer& layer, int, VexoDoc*) {
    return [&]<class Channel, class Layer>(Channel Layer::*member) {
        return &(static_cast<Layer&>(layer).*member);
    }(kMember);
}

/// A subclass's groups followed by its base's, for a static table.
inline std::vector<ChannelGroup> JoinChannelGroups(ChannelGroups own, ChannelGroups inherited) {
    std::vector<ChannelGroup> all(own.begin(), own.end());
    all.insert(all.end(), inherited.begin(), inherited.end());
    return all;
}

/// The same, but the two marker rows stay on top.
inline std::vector<ChannelGroup> InsertChannelGroups(ChannelGroups own, ChannelGroups inherited) {
    constexpr int kMarkerRows = 2;
    std::vector<ChannelGroup> all(inherited.begin(), inherited.end());
    all.insert(all.begin() + kMarkerRows, own.begin(), own.end());
    return all;
}

/// A channel group as the timeline and scripts see it; see `VexoLayer::GetChannelInfo`.
struct VexoLayerChannel {
    int channelID = 0;
    QK_BaseImage* icon = nullptr;
    QK_String name;
    bool separatorAfter = false;
    int subChannelCount = 1;
    bool selectionBased = false;
    bool onOffDisplay = false;
    bool toggleOnClick = false;
    bool showsCurve = true;
    bool angleChannel = false;
    bool markerChannel = false;

    // Set by the caller, to save work.
    bool noAllChannelsCount = false;  ///< Leaves the all-channels entry's count at 1, and a selection's at 0.
    bool noNames = false;             ///< Fills neither `icon` nor `name`.
};
