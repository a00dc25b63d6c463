#pragma once

#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"

/// The frame of BlitAlpha and its relatives. `composite(source, destination)` works on quads, must leave the
/// destination as it is under a transparent source, and accumulates alpha, which is undone unless asked for.
/// Images without an alpha channel are just copied.
template <class Composite>
void CompositeImages(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate, Composite composite) {
    if (!HasPixels32(src))
        return QK_ImageOps::Blit(src, dst, x, y);
    const Overlap overlap(src, dst, x, y);
    const auto accumulating = [composite](PixelQuad source, PixelQuad destination) {
        return AllTransparent(source) ? destination : composite(source, destination);
    };
    if (accumulate)
        return CombineQuads(overlap, accumulating);
    CombineQuads(overlap, [accumulating](PixelQuad source, PixelQuad destination) {
        return WithAlphas(accumulating(source, destination), destination);
    });
}
