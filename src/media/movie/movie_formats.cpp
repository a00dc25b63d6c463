#include "media/movie/movie_formats.h"

#include "base/io/app_paths.h"
#include "media/movie/media_plugin_helper.h"
#include "media/plugin/b_media_plugin.h"

namespace {

bool gIsMediaPluginsAvailable = false;

/// An empty record when there is none of that name.
MediaPluginPresetInfo FindPreset(const char* name) {
    MediaPluginHelper plugins;
    if (const auto* presets = name ? plugins.GetOutputPresets(false) : nullptr) {
        for (const MediaPluginPresetInfo& preset : *presets) {
            if (preset.name == name)
                return preset;
        }
    }
    return {};
}

}  // namespace

void QK_InitMediaPlugins() {
    gIsMediaPluginsAvailable = BMediaPlugin::LoadPlugins(nullptr, nullptr, 0) > 0;
}

bool QK_IsMediaPluginsAvailable() {
    return gIsMediaPluginsAvailable;
}

QK_Path MediaPluginsPath() {
    const QK_Path folder = QK_AppDir().Child("MediaPlugins");
    if (folder.DirExists())
        return folder;
    gIsMediaPluginsAvailable = false;
    return {};
}

bool QK_GetWritablePresetNames(QK_StringList* list) {
    MediaPluginHelper plugins;
    const auto* presets = list ? plugins.GetOutputPresets(true) : nullptr;
    if (!presets)
        return false;
    for (const MediaPluginPresetInfo& preset : *presets)
        list->Add(preset.name);
    return list->Count() > 0;
}

QK_String QK_GetPresetExtension(const char* name) {
    return FindPreset(name).defaultExtension;
}

bool QK_GetPresetResolution(const char* name, unsigned* width, unsigned* height) {
    const MediaPluginPresetInfo preset = FindPreset(width && height ? name : nullptr);
    if (width)
        *width = preset.width;
    if (height)
        *height = preset.height;
    return preset.width != 0 && preset.height != 0;
}

bool QK_GetWritableMovieNames(QK_StringList* list) {
    if (list)
        list->AddIfUnique(kQuickTimeMovieFormat);
    return list != nullptr;
}
