/*
 * Builds a fixed 256-entry palette at compile time and finds the entry closest to a given colour.
 * SystemColors exposes the table, and As8bitColor searches it through NearestColorIndex, which
 * accepts other palettes too.
 */
#include "base/math/system_colors.h"

#include <array>

#include "base/math/qk_color_vector.h"

namespace {

// A 6 × 6 × 6 cube, then ramps of red, green, blue and grey through the levels that the cube lacks.
constexpr std::array<uint32_t, 256> kSystemColors = [] {
    constexpr uint8_t kCubeLevels[] = {255, 204, 153, 102, 51, 0};
    constexpr uint8_t kRampLevels[] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
    constexpr rgb_color kRampMasks[] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {255, 255, 255, 0}};
    constexpr uint32_t kBlack = PackPixel32({0, 0, 0, 255});

    std::array<uint32_t, 256> colors{};
    size_t count = 0;
    for (uint8_t r : kCubeLevels) {
        for (uint8_t g : kCubeLevels) {
            for (uint8_t b : kCubeLevels)
                colors[count++] = PackPixel32({r, g, b, 255});
        }
    }
    // The cube fills 216 entries with black last; stepping back lets the first ramp colour
    // overwrite it. 215 + 4 × 10 puts the final black at index 255.
    --count;  // Black moves to the very end.
    for (rgb_color mask : kRampMasks) {
        for (uint8_t level : kRampLevels)
            colors[count++] = (PackPixel32({level, level, level, 0}) & PackPixel32(mask)) | kBlack;
    }
    colors[count] = kBlack;
    return colors;
}();

}  // namespace

std::span<const uint32_t> SystemColors() {
    return kSystemColors;
}

uint8_t NearestColorIndex(std::span<const uint32_t> colors, rgb_color color) {
    // Red 200 to 207 all become 204, so every colour in a cell gets the same index.
    const int red = (color.r & 0xF8) + 4;
    const int green = (color.g & 0xF8) + 4;
    const int blue = (color.b & 0xF8) + 4;
    int leastDistance = INT_MAX;
    // Also the answer for an empty palette.
    size_t nearest = 0;
    for (size_t i = 0; i < colors.size(); ++i) {
        const rgb_color entry = UnpackPixel32(colors[i]);
        // Alpha takes no part in the distance.
        const int distance = (entry.r - red) * (entry.r - red) + (entry.g - green) * (entry.g - green) +
                             (entry.b - blue) * (entry.b - blue);
        if (distance < leastDistance) {
            leastDistance = distance;
            nearest = i;
        }
    }
    // The index fits only while the palette has at most 256 entries.
    return static_cast<uint8_t>(nearest);
}

uint8_t QK_ColorVector::As8bitColor() const {
    return NearestColorIndex(kSystemColors, AsColorStruct());
}
