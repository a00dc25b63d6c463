#pragma once

#include <optional>

#include "gfx/image/qk_image.h"

class MaskStack;

/// Fills the rows of one textured polygon. Edges are arrays indexed by PolyValue: floats, or ints in 16.16.
struct TexturedSpans {
    void Scanline(int y, int* left, int* right) const;
    /// For 32 bits only. It neither tests nor writes the mask, and has no selection look.
    void Scanline(int y, const float* left, const float* right) const;

    QK_image target;
    QK_image texture;  ///< Valid.
    bool blended;      ///< Otherwise a texel is either written or skipped.
    bool colorBrush;
    std::optional<rgb_color> tint;
    uint8_t opacity;  ///< Of the drawing colour.
    unsigned drawMode;
    MaskStack& mask;
    /// Blended, a pixel's colour takes the texels around its place mixed, not the nearest.
    bool mixed = false;
};
