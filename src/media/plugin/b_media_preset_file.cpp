#include "media/plugin/b_media_preset_file.h"

namespace {

constexpr char kPresetElement[] = "MediaPreset";

}  // namespace

void BMediaPresetFile::StartElement(const char* element, const char** attributes) {
    const BString name = element;
    if (name == kPresetElement) {
        fCurrent.Clear();
        fCurrent.SetFileName(fFileName.c_str());
    }
    for (; attributes && *attributes; attributes += attributes[1] ? 2 : 1) {
        const BMediaPresetAttribute attribute{attributes[0], attributes[1]};
        if (name == "audio") {
            fCurrent.AddAudioAttribute(attribute);
        } else if (name == "video") {
            fCurrent.AddVideoAttribute(attribute);
        } else if (name == kPresetElement) {
            fCurrent.AddAttribute(attribute);
            if (attribute.name == "name")
                fCurrent.SetName(attribute.value.c_str());
        }
    }
}

void BMediaPresetFile::StoreElement(const char* element) {
    if (BString(element) == kPresetElement)
        fPresets.Append(fCurrent);
}
