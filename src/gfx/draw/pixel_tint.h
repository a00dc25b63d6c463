#pragma once

#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_image_ops.h"

/// Composites a colour, by its alpha, over a pixel of an image of that depth.
inline void TintPixel(uint8_t& pixel, rgb_color color, int /*pixelBits*/) {
    QK_ImageOps::TintPixel8(&pixel, color);
}

inline void TintPixel(uint16_t& pixel, rgb_color color, int pixelBits) {
    if (pixelBits == 15)
        QK_ImageOps::TintPixel15(&pixel, color);
    else
        QK_ImageOps::TintPixel16(&pixel, color);
}

inline void TintPixel(uint32_t& pixel, rgb_color color, int /*pixelBits*/) {
    pixel = CompositeOver(Pixel32::FromColor(color), Pixel32::FromWord(pixel)).Word();
}
