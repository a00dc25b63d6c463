#pragma once

#include <cstdint>

#include "gfx/image/qk_image.h"

/// Describes a glyph's coverage as an image. Nothing ever writes through it.
inline QK_image CoverageImage(const uint8_t* bytes, int width, int height, int rowBytes) {
    return {const_cast<uint8_t*>(bytes), width, height, 8, 1, rowBytes};
}

/// Lays `color`, by its alpha times the glyph's coverage, over a 32-bit image. Unlike QK_Font::BlitGlyph it
/// accumulates alpha, so an opaque image stays opaque.
void CompositeGlyph(const QK_image& glyph, const QK_image& image, int x, int y, const rgb_color& color);
