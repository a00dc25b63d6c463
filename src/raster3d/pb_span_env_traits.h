#pragma once

#include <algorithm>
#include <cstdint>

#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_span_samplers.h"

// The traits that the environment families add to the edge scanner. Every pixel reads one texel of the environment
// map at its environment coordinates (which ride in the red and green planes, 25 fraction bits per map), dithered by
// the scanner's thresholds (gEnvDitherMatrix unless its context set its own). The environment colours hand that texel
// on with the sampler's sample (SPB_EnvSample), so that the map-alpha opacity can weigh the pixel by the map's alpha
// before the colour is made.

/// A sample of the environment families: the texture's texel (0 where none is read) and the environment texel,
/// 0xAARRGGBB.
struct SPB_EnvSample {
    uint32_t texel;
    uint32_t env;
};

/// The 16-bit colour dither shift for a map of 2^`envShift` texels: 25 - envShift, but never below 12, so that a
/// dithered channel, (e + (entry >> shift)) >> 2, stays inside its 128-entry row however wide the map.
inline int PB_EnvDitherShift16(int32_t envShift) {
    return std::max(12, 25 - envShift);
}

/// The row or column mask of an environment map `size` texels across: the largest power of two in it, at most 256,
/// less 1. Coordinates wrap modulo 256 on maps of 256 or more, and inside the map on smaller ones.
inline uint32_t PB_EnvMask(int32_t size) {
    uint32_t m = 1;
    while (m < 256 && static_cast<int32_t>(m * 2) <= size)
        m *= 2;
    return m - 1;
}

/// The environment map and coordinates of a span: read once per call (the map, its masks and the coordinate
/// shift, 25 - `mEnvShift` mod 32), set up at each span's first pixel and stepped per pixel, drawn or not. Ready
/// only with a map that is valid, 32-bit and not empty.
class CPB_EnvFrame {
public:
    explicit CPB_EnvFrame(const CPB_ScannerGouraud& s)
        : mShift((25 - s.mEnvShift) & 31),
          mDu(static_cast<uint32_t>(s.mDrDx)),
          mDv(static_cast<uint32_t>(s.mDgDx)),
          mDither(s.mEnvDither ? s.mEnvDither : gEnvDitherMatrix) {
        const CPB_PixelBucket& m = s.mEnvBucket;
        mReady = m.mValid && m.mRow0 && m.mDepth == 32 && m.mWidth > 0 && m.mHeight > 0;
        if (mReady) {
            mRow0 = reinterpret_cast<const uint32_t*>(m.mRow0);
            mStride = m.mRowStride >> 2;
            mMaskU = PB_EnvMask(m.mWidth);
            mMaskV = PB_EnvMask(m.mHeight);
        }
    }

    bool Ready() const { return mReady; }

    /// The coordinates at the span's first pixel. One that does not change along the line loses its fraction, so
    /// that it sits on a texel boundary before the dither.
    void Begin(const CPB_Scanner& s, int32_t x, int32_t y) {
        const uint32_t keep = ~0u << mShift;
        mU = static_cast<uint32_t>(PB_PlaneAt(s, s.mR0, s.mDrDx, s.mDrDy, x, y));
        mV = static_cast<uint32_t>(PB_PlaneAt(s, s.mG0, s.mDgDx, s.mDgDy, x, y));
        if (mDu == 0)
            mU &= keep;
        if (mDv == 0)
            mV &= keep;
    }
    [[gnu::always_inline]] void Step() {
        mU += mDu;
        mV += mDv;
    }
    /// The environment texel of pixel (x, y) at the current coordinates, moved by `du` columns and `dv` rows.
    [[gnu::always_inline]] uint32_t Fetch(int32_t x, int32_t y, uint32_t du = 0, uint32_t dv = 0) const {
        const uint32_t d = mDither[y & 3][x & 3] >> 3;
        const uint32_t column = (((mU + d) >> mShift) + du) & mMaskU, row = (((mV + d) >> mShift) + dv) & mMaskV;
        return mRow0[ptrdiff_t{static_cast<int32_t>(row)} * mStride + column];
    }

private:
    int mShift;
    uint32_t mDu, mDv;
    const uint32_t (*mDither)[4];
    uint32_t mU = 0, mV = 0;
    const uint32_t* mRow0 = nullptr;
    ptrdiff_t mStride = 0;
    uint32_t mMaskU = 0, mMaskV = 0;
    bool mReady = false;
};

/// What the environment colours share: the frame, its word bits, the hand-over of the environment texel, and the
/// multiply tables through which each channel of the environment texel is lit by a row of 0 to 31: its column is
/// the channel (32-bit), or the channel plus the dither, over 4 (16-bit, entries already in the layout's fields).
/// The top byte of a 32-bit pixel is 0.
class CPB_EnvColourBase : public CPB_EnvFrame {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeEnv | kPB_EdgeTexScanner | kPB_EdgeMulTable | kPB_EdgeRGB;
    static constexpr bool kDraws = true;
    static constexpr bool kRanged = false;
    explicit CPB_EnvColourBase(const CPB_ScannerGouraud& s)
        : CPB_EnvFrame(s),
          mDitherShift16(PB_EnvDitherShift16(s.mEnvShift)),
          mTable32(bm_32),
          mRed16(rm_16),
          mGreen16(gm_16),
          mBlue16(bm_16) {}

    /// Ready with a usable map and the multiply tables built (by the scanner's update).
    bool Ready() const { return CPB_EnvFrame::Ready() && mTable32 && mRed16 && mGreen16 && mBlue16; }

    /// The span's first pixel, and the 16-bit colour dither of its line: four entries of a byte each, which a
    /// shift of 12 or more keeps them to.
    void Begin(const CPB_Scanner& s, int32_t x, int32_t y) {
        CPB_EnvFrame::Begin(s, x, y);
        mDitherRow16 = 0;
        for (int column = 0; column < 4; ++column)
            mDitherRow16 |= (gDitherMatrix[y & 3][column] >> mDitherShift16) << (8 * column);
    }

    /// The sampler's texel and this pixel's environment texel, read once the pixel is known to be drawn.
    [[gnu::always_inline]] SPB_EnvSample Sample(uint32_t texel, int32_t x, int32_t y) const {
        return {texel, Fetch(x, y)};
    }

protected:
    /// The environment texel `env` lit by the three rows, at pixel x of the span's line.
    template <class Dest>
    [[gnu::always_inline]] typename Dest::Pixel Lit(uint32_t rowR, uint32_t rowG, uint32_t rowB, uint32_t env,
                                                    int32_t x, int32_t) const {
        const uint32_t r = (env >> 16) & 0xFF, g = (env >> 8) & 0xFF, b = env & 0xFF;
        if constexpr (Dest::kDepth == 32) {
            return (static_cast<uint32_t>(mTable32[rowR * 256 + r]) << 16) |
                   (static_cast<uint32_t>(mTable32[rowG * 256 + g]) << 8) |
                   static_cast<uint32_t>(mTable32[rowB * 256 + b]);
        } else {
            // 0 to 7 for a map of 256.
            const uint32_t d = (mDitherRow16 >> (8 * (x & 3))) & 0xFF;
            return static_cast<typename Dest::Pixel>(mRed16[rowR * 128 + ((r + d) >> 2)] |
                                                     mGreen16[rowG * 128 + ((g + d) >> 2)] |
                                                     mBlue16[rowB * 128 + ((b + d) >> 2)]);
        }
    }

private:
    int mDitherShift16;
    uint32_t mDitherRow16 = 0;
    const int32_t* mTable32;
    const int32_t* mRed16;
    const int32_t* mGreen16;
    const int32_t* mBlue16;
};

/// The environment texel alone, lit by the light colour: each channel's row is the light's, light >> 3, whether the
/// light is asked for or not.
class CPB_EnvColour : public CPB_EnvColourBase {
public:
    explicit CPB_EnvColour(const CPB_ScannerGouraud& s)
        : CPB_EnvColourBase(s),
          mRowR(static_cast<uint32_t>(s.mEnvR) >> 3),
          mRowG(static_cast<uint32_t>(s.mEnvG) >> 3),
          mRowB(static_cast<uint32_t>(s.mEnvB) >> 3) {}

    template <class Dest, bool = true>
    [[gnu::always_inline]] typename Dest::Pixel Source(const Dest&, const SPB_EnvSample& sample, int32_t x,
                                                       int32_t y) const {
        return Lit<Dest>(mRowR, mRowG, mRowB, sample.env, x, y);
    }

private:
    uint32_t mRowR, mRowG, mRowB;
};

/// The texel lit by the light colour (256 a channel when no light is asked for) and combined with the environment
/// texel: each channel's row is (L t) >> 11. Only red, green and blue of the texel count.
class CPB_EnvTexelColour : public CPB_EnvColourBase {
public:
    explicit CPB_EnvTexelColour(const CPB_ScannerGouraud& s)
        : CPB_EnvColourBase(s),
          mLightR(s.mEnvTint ? static_cast<uint32_t>(s.mEnvR) : 256u),
          mLightG(s.mEnvTint ? static_cast<uint32_t>(s.mEnvG) : 256u),
          mLightB(s.mEnvTint ? static_cast<uint32_t>(s.mEnvB) : 256u) {}

    template <class Dest, bool = true>
    [[gnu::always_inline]] typename Dest::Pixel Source(const Dest&, const SPB_EnvSample& sample, int32_t x,
                                                       int32_t y) const {
        const uint32_t t = sample.texel;
        return Lit<Dest>((mLightR * ((t >> 16) & 0xFF)) >> 11, (mLightG * ((t >> 8) & 0xFF)) >> 11,
                         (mLightB * (t & 0xFF)) >> 11, sample.env, x, y);
    }

private:
    uint32_t mLightR, mLightG, mLightB;
};

/// Map alpha: the environment texel's alpha through the scanner's alpha table, times the opacity, is the coverage;
/// below 256 the pixel keeps its colour, above 0xFEFF it takes the source, else a blend by coverage >> 8.
class CPB_MapAlphaOpacity {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeMapAlpha | kPB_EdgeAlpha;
    explicit CPB_MapAlphaOpacity(const CPB_Scanner& s)
        : mTable(s.mAlphaTable), mAlpha(static_cast<uint32_t>(s.mAlpha)) {}
    static void Begin(int32_t) {}
    template <class Dest, class Source>
    [[gnu::always_inline]] void Put(const Dest& dest, typename Dest::Pixel* row, int32_t x, int32_t y,
                                    const SPB_EnvSample& sample, Source&& source) const {
        PB_PutCoverage(dest, row, x, y, mTable[sample.env >> 24] * mAlpha, source);
    }

private:
    const uint8_t* mTable;
    uint32_t mAlpha;
};
