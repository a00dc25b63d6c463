#pragma once

// Lets one loop serve every depth: a pixel is a uint8_t, a uint16_t or a uint32_t.

#include <cstdint>

#include "gfx/image/qk_image.h"
#include "gfx/image/qk_palette.h"

template <class Pixel>
Pixel* RowOf(const QK_image& image, int y) {
    return reinterpret_cast<Pixel*>(image.RowPtr(y));
}

/// Calls `action` with a value of the image's pixel type; not at all for 24 bits or an image without pixels.
template <class Action>
void WithPixelType(const QK_image& image, Action&& action) {
    if (!image.bits)
        return;
    if (image.pixelBytes == 4)
        action(uint32_t{});
    else if (image.pixelBytes == 2)
        action(uint16_t{});
    else if (image.pixelBytes == 1)
        action(uint8_t{});
}

/// The argument that goes with pixels of this type.
template <class Pixel, class For8, class For16, class For32>
const auto& ByPixelType(const For8& for8, const For16& for16, const For32& for32) {
    if constexpr (sizeof(Pixel) == 1)
        return for8;
    else if constexpr (sizeof(Pixel) == 2)
        return for16;
    else
        return for32;
}

/// A colour as a palette index, a 5-5-5 word or a 32-bit word.
template <class Pixel>
Pixel PackPolyPixel(rgb_color color, const QK_palette& palette) {
    if constexpr (sizeof(Pixel) == 1)
        return palette.IndexFromColor(color.r, color.g, color.b);
    else if constexpr (sizeof(Pixel) == 2)
        return PackPixel15(color);
    else
        return PackPixel32(color);
}

constexpr rgb_color Opaque(rgb_color color) {
    return {color.r, color.g, color.b, 255};
}
