/*
 * Looks up a preset's general, audio and video attributes by name and turns some of them into
 * numbers. The getters return whether the value is usable and store 0 for text that cannot be
 * parsed. A preset also opens files through its plug-in, handing itself over to the new file.
 */
#include "media/plugin/b_media_preset.h"

#include <cstdio>

#include "media/plugin/b_media_file.h"
#include "media/plugin/b_media_plugin.h"

namespace {

BString Lookup(const BArray<BMediaPresetAttribute>& attributes, const char* name) {
    for (const BMediaPresetAttribute& attribute : attributes) {
        // The first match wins; a name that is not found gives an empty string.
        if (attribute.name.IsSameAs(name, false))
            return attribute.value;
    }
    return {};
}

}  // namespace

void BMediaPreset::Clear() {
    fName.Reinit();
    fAttributes.Clear();
    fAudioAttributes.Clear();
    fVideoAttributes.Clear();
}

BString BMediaPreset::Attribute(const char* name) const {
    return Lookup(fAttributes, name);
}

BString BMediaPreset::AudioAttribute(const char* name) const {
    return Lookup(fAudioAttributes, name);
}

BString BMediaPreset::VideoAttribute(const char* name) const {
    return Lookup(fVideoAttributes, name);
}

BMediaFile* BMediaPreset::OpenFile(const char* path, E_OPENMODE mode, unsigned long options) const {
    // Holds the file so that it is deleted if it refuses the preset. On success `release` passes
    // it to the caller, who then owns it.
    std::unique_ptr<BMediaFile> file(fPlugin ? fPlugin->OpenFile(path, mode, options) : nullptr);
    return file && file->SetPreset(*this) ? file.release() : nullptr;
}

bool BMediaPreset::GetVideoBitrate(unsigned long* bitrate) const {
    return BitrateFromString(VideoAttribute("bitrate"), bitrate);
}

bool BMediaPreset::GetAudioBitrate(unsigned long* bitrate) const {
    return BitrateFromString(AudioAttribute("bitrate"), bitrate);
}

bool BMediaPreset::GetVideoFramerate(double* framesPerSecond) const {
    if (!VideoAttribute("framerate").ToDouble(framesPerSecond))
        *framesPerSecond = 0;
    return *framesPerSecond != 0;
}

bool BMediaPreset::GetVideoSize(unsigned long* width, unsigned long* height) const {
    // "640x480" gives 640 and 480. "640" fills in only the width, so both are set back to 0 rather
    // than leaving half a size.
    if (std::sscanf(VideoAttribute("size").c_str(), "%lux%lu", width, height) != 2)
        *width = *height = 0;
    return *width > 0 && *height > 0;
}

bool BMediaPreset::BitrateFromString(const BString& text, unsigned long* bitrate) const {
    constexpr std::string_view kThousands = "kbps";
    const bool inThousands = text.Std().ends_with(kThousands);
    // The suffix is cut off before parsing: "128kbps" becomes "128" and then 128,000, while
    // "128000" is read whole and not multiplied.
    if (!text.Left(text.Length() - (inThousands ? kThousands.size() : 0)).ToULong(bitrate))
        *bitrate = 0;
    if (inThousands)
        *bitrate *= 1000;
    return *bitrate != 0;
}
