#pragma once

#include <cstdint>

#include "raster3d/pb_span_families.h"

// The span loops as they were first written, word for word: two lanes to a multiplication, packed filters, 5-5-5
// packing, unsigned texel offsets, table columns taken as they come, the environment map read modulo 256 with the
// colour dither at the coordinates' shift. They hold only for values in range (channels
// within 0..255, 16-bit levels within 31, top-down textures, coordinates that fit), and there they are what the
// reference must draw. One loop for each real difference between the families.

enum class LiteralLoop : uint8_t {
    kGouraud,      ///< smooth colour, 32 and 16 bit
    kFlat,         ///< one colour
    kTexel8,       ///< 8-bit coverage texels laying the colour over the blend source
    kPoint,        ///< the nearest 32-bit texel, affine or perspective
    kTexelAlpha,   ///< the nearest texel, blended by its own alpha
    kBilerp,       ///< four texels in quarters, wrapping
    kClampBilerp,  ///< four texels in quarters, held at the edges
    kRGB,          ///< a texel times the interpolated colour through the multiply tables; any sampler
    kEnvMapAlpha,  ///< the lit environment texel, or a point-sampled texel times it, blended by its own alpha
    kEnvConstant,  ///< the same at the scanner's opacity
    /// The lit environment texel, or a texel (point or four in 256ths) times it, blended through the alpha table by
    /// the texel's alpha, or by entry 0 without a texture
    kEnvAlphaTable,
    /// A texel times the environment texel that the bump texel under it moves to, at the scanner's opacity; point
    /// sampled, or the texel in quarters and the bump nibbles in 256ths
    kEnvBump,
};

/// Draws as the loop for the template word `word` (for kRGB, kEnvAlphaTable and kEnvBump with the texels of
/// `sampler`); the span procedure's contract otherwise.
int LiteralSpan(LiteralLoop loop, uint32_t word, EPB_Sampler sampler, CPB_Scanner* scanner, unsigned a, unsigned b,
                int first, int end);
