/*
 * Answers which movies can be written and how large their frames may be. The plug-ins load either
 * at once or, when a flag has been set, at the first question whether they are available. What is
 * asked about a preset goes through `FindPreset`, whose empty record stands for an unknown name.
 * The limits on a frame's sides are built in steps: the encoder's, then the container's, then what
 * the pixel layout takes off an odd one.
 */
#include "media/movie/movie_formats.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>
#include <utility>

#include "base/io/app_paths.h"
#include "media/ffmpeg/video_encoder.h"
#include "media/movie/media_plugin_helper.h"
#include "media/plugin/b_media_plugin.h"

namespace {

// Not atomic: `call_once` makes a deferred load visible to the threads that pass through it, and a
// load at start-up relies on running before there are others.
bool gIsMediaPluginsAvailable = false;
/// Set by `QK_InitMediaPluginsWhenAsked`; then the first question loads the plug-ins, once.
std::atomic<bool> gLoadWhenAsked = false;
std::once_flag gLoadedWhenAsked;

void LoadMediaPlugins() {
    gIsMediaPluginsAvailable = BMediaPlugin::LoadPlugins(nullptr, nullptr, 0) > 0;
}

/// An empty record when there is none of that name.
MediaPluginPresetInfo FindPreset(const char* name) {
    // The preset found is returned by value, so the caller's record does not depend on this
    // helper, which ends with the function.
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
    LoadMediaPlugins();
}

void QK_InitMediaPluginsWhenAsked() {
    gLoadWhenAsked.store(true);
}

void QK_LoadMediaPluginsIfAsked() {
    // A thread that asks while another is loading waits here until that is done, so it does not
    // read the availability too early.
    if (gLoadWhenAsked.load())
        std::call_once(gLoadedWhenAsked, LoadMediaPlugins);
}

bool QK_IsMediaPluginsAvailable() {
    QK_LoadMediaPluginsIfAsked();
    return gIsMediaPluginsAvailable;
}

QK_Path MediaPluginsPath() {
    const QK_Path folder = QK_AppDir().Child("MediaPlugins");
    if (folder.DirExists())
        return folder;
    // Asking for the path can thus change what `QK_IsMediaPluginsAvailable` answers.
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
    // Counts the whole list, including names it held before the call.
    return list->Count() > 0;
}

QK_String QK_GetPresetExtension(const char* name) {
    return FindPreset(name).defaultExtension;
}

bool QK_GetPresetResolution(const char* name, unsigned* width, unsigned* height) {
    // With either pointer null no preset is looked up: the other one gets 0 and the result is
    // false.
    const MediaPluginPresetInfo preset = FindPreset(width && height ? name : nullptr);
    if (width)
        *width = preset.width;
    if (height)
        *height = preset.height;
    return preset.width != 0 && preset.height != 0;
}

int QK_GetEncoderLongestSide(const char* encoder) {
    // MPEG-4 takes sides below 8,192.
    constexpr std::pair<std::string_view, int> kLongestSides[] = {
        {"libx264", 16384}, {"mjpeg", 65500}, {"mpeg4", 8191}};
    for (const auto& [name, side] : kLongestSides) {
        // Null is tested first, as a `string_view` must not be compared with a null pointer.
        if (encoder && name == encoder)
            return side;
    }
    return 0;
}

int QK_GetMovieLongestSide(const char* encoder, const char* container) {
    // These containers store each side in 16 bits.
    constexpr std::string_view kSixteenBitContainers[] = {"avi", "ipod", "mov", "mp4"};
    constexpr int kLongestSixteenBitSide = 65535;
    const int byEncoder = QK_GetEncoderLongestSide(encoder);
    const bool sixteenBits = container && std::ranges::find(kSixteenBitContainers, std::string_view(container)) !=
                                              std::end(kSixteenBitContainers);
    if (!sixteenBits)
        return byEncoder;
    // An encoder without a limit gives 0, which `min` would take for the smallest and so lose the
    // container's limit. In "mp4", "libx264" gives 16384, and an encoder not in the table 65535.
    return byEncoder > 0 ? std::min(byEncoder, kLongestSixteenBitSide) : kLongestSixteenBitSide;
}

FrameSideLimits QK_GetMovieSideLimits(const char* encoder, const char* container, const char* pixels) {
    // FFmpeg names a planar layout by its samples of colour for four of brightness: 422 shares them across two
    // columns, 420 across two columns and two rows.
    const std::string_view layout = pixels ? pixels : "";
    // Looks for the digits anywhere in the name, so that "yuv420p" and "yuvj420p" both count as
    // 420.
    const auto names = [&layout](std::initializer_list<std::string_view> parts) {
        return std::ranges::any_of(parts,
                                   [&layout](std::string_view part) { return layout.find(part) != layout.npos; });
    };
    const bool padded = !StoresOddSides(encoder);
    const bool sharedColumns = padded && names({"420", "422", "411", "410"});
    const bool sharedRows = padded && names({"420", "410", "440"});
    const int side = QK_GetMovieLongestSide(encoder, container);
    // 0, for no limit, is even and so stays 0. For an encoder that cannot store odd sides, a limit
    // of 8191 becomes 8190 by 8190 with "yuv420p", but 8190 by 8191 with "yuv422p", which shares
    // colours across columns only.
    const int odd = side % 2;
    return {side - (sharedColumns ? odd : 0), side - (sharedRows ? odd : 0)};
}

FrameSideLimits QK_GetPresetSideLimits(const char* name) {
    return FindPreset(name).sideLimits;
}

bool QK_GetWritableMovieNames(QK_StringList* list) {
    if (list)
        list->AddIfUnique(kQuickTimeMovieFormat);
    return list != nullptr;
}
