#pragma once

#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

/// The squares that show through a transparent colour.
struct Checkerboard {
    /// White and grey, with `color` over them.
    static Checkerboard Under(rgb_color color) {
        const auto tinted = [color](rgb_color square) {
            uint32_t pixel = PackPixel32(square);
            QK_ImageOps::TintPixel32(&pixel, color);
            return UnpackPixel32(pixel);
        };
        return {tinted(QK_ColorOps::White), tinted(QK_ColorOps::RgbColor(128, 128, 128))};
    }

    /// The squares are 8 device pixels wide.
    Pixel32 At(int x, int y) const { return Pixel32::FromColor((x ^ y) & 8 ? second : first); }

    rgb_color first;
    rgb_color second;
};
