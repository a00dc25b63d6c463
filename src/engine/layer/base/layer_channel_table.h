#pragma once

#include <span>

class AnimChannel;
class VexoLayer;

/// Reaches one channel of a layer, and sets its frame through the channel's own type, without a virtual call.
struct LayerChannelAccess {
    AnimChannel& (*fGet)(VexoLayer& layer);
    void (*fSetCurFrame)(VexoLayer& layer, int layerFrame);

    AnimChannel& operator()(VexoLayer& layer) const { return fGet(layer); }
};

/// One of the channels that every layer has. The table of them drives frames, files and the timeline's rows.
struct LayerChannelEntry {
    enum Flags : unsigned {
        kBlurUnit = 1 << 0,   ///< Older documents hold it in another unit.
        kNewer = 1 << 1,      ///< Older documents lack it.
        kCollapses = 1 << 2,  ///< Loses its animation when animated layer effects are turned off.
    };

    const char* fKeyword;
    LayerChannelAccess fChannel;
    int fGroupID;
    unsigned fFlags = 0;
    const char* fHeading = nullptr;  ///< Of the file's section that begins here.
};

/// The transform and effect channels, in the order of the file.
std::span<const LayerChannelEntry> LayerChannelTable();
