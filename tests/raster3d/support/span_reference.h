#pragma once

#include <cstdint>
#include <string>

#include "raster3d/pb_span_template.h"

// A slow span interpreter that takes every feature of a colour span as a switch at run time: the yardstick that the
// compiled span families are compared with. It draws one pixel at a time, in the plainest form of each rule, and
// applies the rasterizer's mends: channels and table columns clamped, 16-bit colour packed in the current layout,
// texel rows addressed with the signed pitch, and perspective quotients converted by PB_FloatToFixed's rule. The
// environment map is read under masks of its own size (at most 256 texels a side), the 16-bit environment colour
// dither is shifted by at least 12, and a dither amount whose shift reaches 32 gives entries of 0. A bump map is
// read under the texture's masks and its own size. Where the values stay in range it draws what the original
// arithmetic draws; the literal loops of span_literal.h show it.

/// What one span does.
struct SpanSwitches {
    enum class Coords : uint8_t { kNone, kAffine, kPerspective };
    enum class Sampler : uint8_t {
        kNone,
        kPoint,        ///< the texel under the sample point
        kDithered,     ///< an 8-bit coverage texel, chosen among four by the dither
        kBilerp,       ///< four texels with quarter weights, wrapping
        kClampBilerp,  ///< four texels with quarter weights, held at the last column and row
        kBilerpA,      ///< four texels with 8-bit weights, wrapping, alpha filtered too
    };
    enum class Colour : uint8_t {
        kNone,       ///< depth only
        kFlat,       ///< the scanner's pixel `mColor`
        kGouraud,    ///< the interpolated channels
        kTexel,      ///< the sampled texel
        kModulated,  ///< the sampled texel times the interpolated channels, by the multiply tables' rule
        /// The environment texel at the red and green planes (u and v), each channel lit by the light rows
        kEnvironment,
        /// The sampled texel, lit by the light (`mEnvR`.. when `mEnvTint`, else 256), times the environment texel
        kEnvironmentTexel,
    };
    enum class Opacity : uint8_t {
        kOpaque,      ///< written
        kConstant,    ///< by the scanner's alpha: none at 0, written above 254, else blended with a dithered weight
        kFlat,        ///< by the scanner's alpha, always blended; 16-bit weight alpha >> 3 without dither
        kTexelAlpha,  ///< by the alpha table of the texel's top byte times the scanner's alpha
        kMask,        ///< `mColor` over the blend source by the coverage texel times the scanner's alpha
        kMapAlpha,    ///< by the alpha table of the environment texel's top byte times the scanner's alpha
    };
    /// How a bump map laid on the texture's texel grid moves the environment lookup: its high nibble picks the
    /// offset of the column, its low nibble that of the row, from `mBumpOffsets`.
    enum class Bump : uint8_t {
        kNone,
        kPoint,     ///< the bump texel under the texel position
        kBilinear,  ///< each nibble of four bump texels blended with 8-bit weights, held at the last column and row
    };

    int destDepth = 32;  ///< 8, 16 or 32
    EPB_Depth depth = EPB_Depth::kNone;
    bool strictTest = false;  ///< the flat spans pass only a nearer depth, not an equal one
    Coords coords = Coords::kNone;
    Sampler sampler = Sampler::kNone;
    Colour colour = Colour::kNone;
    Opacity opacity = Opacity::kOpaque;
    bool screenDoor = false;
    Bump bump = Bump::kNone;
    /// What the environment dither was set to: its entries are the threshold's shifted left by envDither + 12.
    int envDither = 0;

    std::string Describe() const;
};

/// Draws the span of lines first to end - 1 between edges a and b as the switches say, writes both edges back
/// advanced to line end and returns end: the contract of a span procedure. The scanner is read through the fields
/// that every scanner class has, and a texture scanner's texture, masks and blend source when the switches need
/// them, so `scanner` must be a CPB_ScannerGouraud or derived when they do. Environment spans read the map in
/// `mEnvBucket`, its `mEnvShift` and the light rows `mEnvR16` (32-bit) and `mEnvR16Half` (16-bit), and likewise
/// for green and blue; bump-mapped ones the 8-bit bump map in `mTexture2` and `mBumpOffsets`.
int ReferenceSpan(const SpanSwitches& switches, CPB_Scanner* scanner, unsigned a, unsigned b, int first, int end);

/// Entry (y & 3) * 4 + (x & 3) of the environment dither for an amount, as the reference takes it.
uint32_t ReferenceEnvDither(int amount, int32_t x, int32_t y);
