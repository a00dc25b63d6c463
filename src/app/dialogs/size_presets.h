#pragma once

#include <array>

/// A frame size that has a name, in pixels.
struct SizePreset {
    int fWidth;
    int fHeight;
};

/// Entry 0 stands for a size of the user's own, which no frame matches. Some sizes have two names; a size is named by
/// its first entry.
inline constexpr int gNumPresets = 20;
inline constexpr std::array<SizePreset, gNumPresets> gPresetDimensions = {{
    {0, 0},       {720, 534},  {872, 486},  {788, 576},   {1050, 576}, {1280, 720},  {1440, 1080},
    {1920, 1080}, {640, 480},  {320, 240},  {426, 240},   {640, 480},  {1280, 720},  {480, 320},
    {960, 640},   {1136, 640}, {1024, 768}, {1280, 1024}, {480, 360},  {1280, 1024},
}};

/// The first preset of that size, or 0.
constexpr int PresetIndexForSize(int width, int height) {
    for (int index = 1; index < gNumPresets; ++index) {
        if (gPresetDimensions[index].fWidth == width && gPresetDimensions[index].fHeight == height)
            return index;
    }
    return 0;
}
