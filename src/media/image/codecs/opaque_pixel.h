/*
 * Makes pixels with alpha 255 from separate samples or packed bytes.
 */
#pragma once

#include "gfx/image/pixel32.h"

constexpr Pixel32 OpaquePixel(uint8_t r, uint8_t g, uint8_t b) {
    return {255, r, g, b};
}

/* `bytes` must hold three, blue first. */
constexpr Pixel32 PixelFromBgr(const uint8_t* bytes) {
    return OpaquePixel(bytes[2], bytes[1], bytes[0]);
}

constexpr Pixel32 kOpaqueBlackPixel = OpaquePixel(0, 0, 0);
