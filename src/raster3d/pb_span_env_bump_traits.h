#pragma once

#include <cstdint>

#include "raster3d/pb_span_env_traits.h"

// What the environment families blended through the alpha table and the bump-mapped ones add to the environment
// traits (pb_span_env_traits.h): the opacity of the texel's alpha, the sampler that reads the bump texel under the
// base texel, and the colour whose environment lookup the bump texel moves.

/// What a bump-mapped instance adds to the template word, and what its bilinear twin adds on top.
inline constexpr uint32_t kPB_EdgeBump = 0x20000;
inline constexpr uint32_t kPB_EdgeBumpBilerp = 0x40000;

/// A base texel and what the bump texel under it moves the environment lookup by, in texels (mod 256).
struct SPB_BumpSample {
    uint32_t texel;
    uint32_t du, dv;
};

/// Four bump bytes: a texel's, and its right, lower and lower-right neighbours'.
struct SPB_BumpBlock {
    int32_t b00, b01, b10, b11;
};

/// The bump map of the scanner's current level (`mTexture2`), one byte a texel on the base texture's grid. Its
/// columns and rows are masked by the base masks and by its own size, so a map smaller than the texture is read
/// within itself.
class CPB_BumpLevel {
public:
    explicit CPB_BumpLevel(const CPB_ScannerGouraud& s) {
        const CPB_PixelBucket* b = s.mTexture2;
        mReady = b && b->mValid && b->mRow0 && b->mDepth == 8 && b->mWidth > 0 && b->mHeight > 0;
        if (!mReady)
            return;
        mRow0 = b->mRow0;
        mStride = b->mRowStride;
        mMaskU = static_cast<uint32_t>(s.mTexMaskU) & static_cast<uint32_t>(b->mWidth - 1);
        mMaskV = static_cast<uint32_t>(s.mTexMaskV) & static_cast<uint32_t>(b->mHeight - 1);
        for (int n = 0; n < 16; ++n)
            mOffsets[n] = static_cast<uint8_t>(s.mBumpOffsets[n]);
    }
    bool Ready() const { return mReady; }
    /// The byte at base texel (column, row).
    [[gnu::always_inline]] uint32_t At(uint32_t column, uint32_t row) const {
        return Byte(column & mMaskU, row & mMaskV);
    }
    /// The bytes at base texel (column, row) and right of it, below it and below right, the neighbours held at the
    /// map's own last column and row, so that a smaller map's taps clamp as a full-size map's do.
    [[gnu::always_inline]] SPB_BumpBlock Block(uint32_t column, uint32_t row) const {
        const uint32_t c0 = column & mMaskU, r0 = row & mMaskV;
        const uint32_t c1 = c0 < mMaskU ? c0 + 1 : c0, r1 = r0 < mMaskV ? r0 + 1 : r0;
        return {int32_t(Byte(c0, r0)), int32_t(Byte(c1, r0)), int32_t(Byte(c0, r1)), int32_t(Byte(c1, r1))};
    }
    [[gnu::always_inline]] uint32_t Offset(uint32_t nibble) const { return mOffsets[nibble]; }

private:
    /// The byte at a column and row within the map.
    [[gnu::always_inline]] uint32_t Byte(uint32_t column, uint32_t row) const {
        return mRow0[ptrdiff_t{static_cast<int32_t>(row)} * mStride + column];
    }

    const uint8_t* mRow0 = nullptr;
    ptrdiff_t mStride = 0;
    uint32_t mMaskU = 0, mMaskV = 0;
    uint8_t mOffsets[16] = {};
    bool mReady = false;
};

/// The half of a bump byte bilinearly filtered with 8-bit weights, floor at each step: 0 to 15.
[[gnu::always_inline]] inline int32_t PB_BumpHalf(int32_t b00, int32_t b01, int32_t b10, int32_t b11, int32_t fs,
                                                  int32_t ft) {
    const int32_t upper = b00 + (((b01 - b00) * fs) >> 8);
    const int32_t lower = b10 + (((b11 - b10) * fs) >> 8);
    return upper + (((lower - upper) * ft) >> 8);
}

/// The base texel and the bump texel at the same place. Point sampled, the bump byte's high nibble moves the
/// environment column and its low nibble the row. Bilinear, the base texels are mixed in quarters (wrapping at
/// the last column and row) and each nibble of the bump texels with 8-bit weights (clamped at the last column and
/// row); the coordinates are moved back by half a level-0 texel before the level shift.
template <bool kBilinear>
class TPB_BumpSampler {
public:
    static constexpr uint32_t kWordBits =
        kPB_EdgeTexScanner | kPB_EdgeTextured | kPB_EdgeBump | (kBilinear ? kPB_EdgeBumpBilerp : 0u);
    static constexpr int32_t kCoordOffset = kBilinear ? 0x10000 : 0;
    explicit TPB_BumpSampler(const CPB_ScannerGouraud& s)
        : mLevel(s, 32), mBump(s), mReady(mLevel.Ready() && mBump.Ready()) {}
    bool Ready() const { return mReady; }

    [[gnu::always_inline]] SPB_BumpSample Fetch(const SPB_TexCoords& uv, int32_t, int32_t) const {
        const uint32_t c0 = (uv.u >> 17) & mLevel.mMaskU, r0 = (uv.v >> 17) & mLevel.mMaskV;
        if constexpr (!kBilinear) {
            const uint32_t b = mBump.At(c0, r0);
            return {mLevel.At(c0, r0), mBump.Offset(b >> 4), mBump.Offset(b & 15)};
        } else {
            const bool lastColumn = c0 == mLevel.mMaskU, lastRow = r0 == mLevel.mMaskV;
            const uint32_t c1 = lastColumn ? 0 : c0 + 1, r1 = lastRow ? 0 : r0 + 1;
            const uint32_t texel = PB_QuarterFilter(mLevel.At(c0, r0), mLevel.At(c1, r0), mLevel.At(c0, r1),
                                                    mLevel.At(c1, r1), (uv.u >> 15) & 3, (uv.v >> 15) & 3);
            const auto [b00, b01, b10, b11] = mBump.Block(c0, r0);
            const int32_t fs = int32_t((uv.u >> 9) & 255), ft = int32_t((uv.v >> 9) & 255);
            const int32_t high = PB_BumpHalf(b00 >> 4, b01 >> 4, b10 >> 4, b11 >> 4, fs, ft);
            const int32_t low = PB_BumpHalf(b00 & 15, b01 & 15, b10 & 15, b11 & 15, fs, ft);
            return {texel, mBump.Offset(uint32_t(high)), mBump.Offset(uint32_t(low))};
        }
    }

private:
    TPB_Level<uint32_t> mLevel;
    CPB_BumpLevel mBump;
    bool mReady;
};

/// The texel's alpha through the scanner's alpha table, times the opacity, is the coverage: below 256 the pixel
/// keeps its colour, above 0xFEFF it takes the source, else a blend by coverage >> 8. Without a texture the texel
/// is 0, so entry 0 of the table applies to every pixel.
class CPB_EnvTexelAlphaOpacity {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeTexelAlpha | kPB_EdgeAlpha;
    explicit CPB_EnvTexelAlphaOpacity(const CPB_Scanner& s)
        : mTable(s.mAlphaTable), mAlpha(static_cast<uint32_t>(s.mAlpha)) {}
    static void Begin(int32_t) {}
    template <class Dest, class Source>
    [[gnu::always_inline]] void Put(const Dest& dest, typename Dest::Pixel* row, int32_t x, int32_t y,
                                    const SPB_EnvSample& sample, Source&& source) const {
        PB_PutCoverage(dest, row, x, y, mTable[sample.texel >> 24] * mAlpha, source);
    }

private:
    const uint8_t* mTable;
    uint32_t mAlpha;
};

/// The lit texel combined with the environment texel that the bump texel under it moves to: its high nibble's
/// offset is added to the column, its low nibble's to the row, both wrapping within the map.
class CPB_EnvBumpColour : public CPB_EnvTexelColour {
public:
    using CPB_EnvTexelColour::CPB_EnvTexelColour;
    [[gnu::always_inline]] SPB_EnvSample Sample(const SPB_BumpSample& sample, int32_t x, int32_t y) const {
        return {sample.texel, Fetch(x, y, sample.du, sample.dv)};
    }
};
