#pragma once

#include <algorithm>
#include <cstdint>

#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_span_samplers.h"

// The traits that the RGB texture families add to the edge scanner: the fine bilinear sampler, whose 8-bit weights
// also filter the texel's alpha, and the colour that multiplies a texel by the interpolated vertex colour through
// the multiply tables.

/// Four 32-bit texels around the sample mixed with 8-bit weights, along the row first and then down, each byte
/// moving by floor((q - p) f / 256); the alpha byte is filtered like the others. The upper-left tap is the sample's
/// own texel, the last column mixes with column 0 and the last row with row 0. The coordinates are moved back by
/// half a level-0 texel before the level shift.
class CPB_FineBilerpSampler {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeTexScanner | kPB_EdgeTextured;
    static constexpr int32_t kCoordOffset = 0x10000;
    explicit CPB_FineBilerpSampler(const CPB_ScannerGouraud& s) : mLevel(s, 32) {}
    bool Ready() const { return mLevel.Ready(); }
    uint32_t Fetch(const SPB_TexCoords& uv, int32_t, int32_t) const {
        const uint32_t i = (uv.u >> 17) & mLevel.mMaskU, j = (uv.v >> 17) & mLevel.mMaskV;
        const uint32_t i1 = i == mLevel.mMaskU ? 0 : i + 1, j1 = j == mLevel.mMaskV ? 0 : j + 1;
        const uint32_t fu = (uv.u >> 9) & 0xFF, fv = (uv.v >> 9) & 0xFF;
        const uint32_t top = PB_Blend32(mLevel.At(i, j), mLevel.At(i1, j), fu);
        const uint32_t bottom = PB_Blend32(mLevel.At(i, j1), mLevel.At(i1, j1), fu);
        return PB_Blend32(top, bottom, fv);
    }

private:
    TPB_Level<uint32_t> mLevel;
};

/// The sample's red, green and blue, each cut to its top five bits, times the interpolated colour through the
/// multiply tables: column 128 (32-bit) or 32 (16-bit) leaves a channel as it is. 32-bit pixels take the column
/// from the level, r >> 17, and leave the top byte 0; 16-bit pixels take it from the level dithered by the
/// pixel's entry, (r + d) >> 19, and OR three entries already in the layout's fields. A column outside its row
/// (white, or a colour extrapolated past the vertices) is clamped into it. The tables are built by the RGB
/// scanner's update before any of these spans is selected.
class CPB_ModulatedColour : public CPB_GouraudColour {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeRGB | kPB_EdgeModulate | kPB_EdgeMulTable;
    explicit CPB_ModulatedColour(const CPB_Scanner& s)
        : CPB_GouraudColour(s), mTable32(bm_32), mRed16(rm_16), mGreen16(gm_16), mBlue16(bm_16) {}

    /// The span's first pixel, and its line of the dither, kept here so that a pixel reads its entry at one place.
    void Begin(const CPB_Scanner& s, int32_t x, int32_t y) {
        CPB_GouraudColour::Begin(s, x, y);
        std::copy_n(gDitherMatrix[y & 3], 4, mDither);
    }

    /// The columns are clamped whatever the span's range: a colour in range still reaches column 256 at white.
    template <class Dest, bool = true>
    typename Dest::Pixel Source(const Dest&, uint32_t t, int32_t x, int32_t) const {
        if constexpr (Dest::kDepth == 32) {
            const uint32_t red = static_cast<uint32_t>(mTable32[((t >> 11) & 0x1F00) + Column32(mR)]);
            const uint32_t green = static_cast<uint32_t>(mTable32[((t >> 3) & 0x1F00) + Column32(mG)]);
            const uint32_t blue = static_cast<uint32_t>(mTable32[((t << 5) & 0x1F00) + Column32(mB)]);
            return (red << 16) | (green << 8) | blue;
        } else {
            const uint32_t d = mDither[x & 3];
            return static_cast<typename Dest::Pixel>(mRed16[((t >> 12) & 0xF80) + Column16(mR, d)] |
                                                     mGreen16[((t >> 4) & 0xF80) + Column16(mG, d)] |
                                                     mBlue16[((t << 4) & 0xF80) + Column16(mB, d)]);
        }
    }

private:
    static uint32_t Column32(uint32_t level) { return static_cast<uint32_t>(std::clamp(Signed(level) >> 17, 0, 255)); }
    static uint32_t Column16(uint32_t level, uint32_t d) {
        return static_cast<uint32_t>(std::clamp(Signed(level + d) >> 19, 0, 127));
    }
    static int32_t Signed(uint32_t v) { return static_cast<int32_t>(v); }

    const int32_t* mTable32;
    const int32_t* mRed16;
    const int32_t* mGreen16;
    const int32_t* mBlue16;
    uint32_t mDither[4] = {};
};
