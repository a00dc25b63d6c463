#pragma once

#include <algorithm>

#include "base/math/numeric.h"
#include "base/math/rgb_color.h"
#include "gfx/raster/pixel_types.h"

/// The bilinear sample of a 32-bit texture at 16.16 texel coordinates, wrapping at the edges. Transparent texels lend
/// no colour, so that they do not darken the rim of what is drawn.
rgb_color SampleFilteredTexel(const QK_image& texture, int u, int v);

/// Whether an opacity map, stretched over `texture`, lets the texel at whole coordinates through: where the map's red
/// reaches half. Any map but a 32-bit one lets every texel through.
bool OpacityMapLetsThrough(const QK_image& map, const QK_image& texture, int column, int row);

/// The texel at whole coordinates, which wrap around when the texture repeats and are clamped otherwise.
template <class Pixel>
Pixel TexelAt(const QK_image& texture, int u, int v, bool repeat) {
    if (repeat)
        return RowOf<Pixel>(texture, PositiveModulo(v, texture.height))[PositiveModulo(u, texture.width)];
    return RowOf<Pixel>(texture, std::clamp(v, 0, texture.height - 1))[std::clamp(u, 0, texture.width - 1)];
}
