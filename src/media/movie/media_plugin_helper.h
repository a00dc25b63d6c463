#pragma once

#include <vector>

#include "base/io/qk_path.h"
#include "base/text/qk_string_list.h"
#include "media/movie/frame_side_check.h"

/// An output preset as the export dialogs see it.
struct MediaPluginPresetInfo {
    QK_String name;
    QK_StringList extensions;
    QK_String defaultExtension;
    int width = 0;  ///< 0 when the preset takes any size.
    int height = 0;
    /// The widest and highest frame that its encoder and container take, for a preset that takes any size.
    FrameSideLimits sideLimits;
};

/// Lists the presets of the media plug-ins.
class MediaPluginHelper {
public:
    /// With `visibleOnly`, without those whose name begins with "hidden". Null when the plug-ins have no presets at
    /// all. The list is good until the next call.
    const std::vector<MediaPluginPresetInfo>* GetOutputPresets(bool visibleOnly);

private:
    std::vector<MediaPluginPresetInfo> fPresets;
};

/// The folder "MediaPlugins" beside the application. Without one it is empty, and plug-ins become unavailable.
QK_Path MediaPluginsPath();
