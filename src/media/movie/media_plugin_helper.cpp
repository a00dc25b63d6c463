/*
 * Turns the plug-ins' output presets into plain records for the export dialogs. Each call loads
 * the plug-ins if asked, then rebuilds the one list that the helper owns and hands out.
 */
#include "media/movie/media_plugin_helper.h"

#include "media/movie/movie_formats.h"
#include "media/plugin/b_media_plugin.h"

namespace {

MediaPluginPresetInfo Describe(const BMediaPreset& preset) {
    MediaPluginPresetInfo info;
    info.name = preset.Attribute("name").c_str();
    info.extensions = QK_String(preset.Attribute("extensions").Std()).Split(";");
    const BString preferred = preset.Attribute("default");
    // Without a default, the first listed extension serves: "mov;mp4" gives "mov".
    info.defaultExtension = preferred.IsEmpty() ? info.extensions[0] : preferred.c_str();

    unsigned long width = 0;
    unsigned long height = 0;
    if (preset.GetVideoSize(&width, &height)) {
        info.width = static_cast<int>(width);
        info.height = static_cast<int>(height);
    } else {
        // Only a preset without a size of its own gets limits; for a fixed size they stay 0.
        info.sideLimits =
            QK_GetMovieSideLimits(preset.VideoAttribute("encoder").c_str(), preset.Attribute("container").c_str(),
                                  preset.VideoAttribute("pixels").c_str());
    }
    return info;
}

}  // namespace

const std::vector<MediaPluginPresetInfo>* MediaPluginHelper::GetOutputPresets(bool visibleOnly) {
    QK_LoadMediaPluginsIfAsked();
    const BArray<BMediaPreset> presets = BMediaPlugin::AvailableOutputPresets();
    fPresets.clear();
    for (const BMediaPreset& preset : presets) {
        if (!visibleOnly || !preset.Attribute("name").StartsWith("hidden"))
            fPresets.push_back(Describe(preset));
    }
    // Counts the presets before filtering, so when all are hidden the caller gets an empty list,
    // not null.
    return presets.Count() > 0 ? &fPresets : nullptr;
}
