#pragma once

#include "base/math/rgb_color.h"
#include "gfx/image/qk_image.h"

/// The bilinear sample of a 32-bit texture at 16.16 texel coordinates, wrapping at the edges. Transparent texels lend
/// no colour, so that they do not darken the rim of what is drawn.
rgb_color SampleFilteredTexel(const QK_image& texture, int u, int v);
