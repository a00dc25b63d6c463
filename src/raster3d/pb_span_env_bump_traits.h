#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_span_samplers.h"

// The traits of the environment families whose opacity comes from the alpha table (a texel's alpha, or entry 0
// without a texture) and of the bump-mapped ones: the environment map as these spans read it, the samplers that
// fetch the base texel (and the bump texel under it), and the colour that maps the environment texel's channels
// through the multiply table at a level set by the scanner's colour or by the lit base texel.
//
// The environment coordinates ride in the red and green planes, 25 fraction bits spanning 2^mEnvShift texels.

/// What a bump-mapped instance adds to the template word, and what its bilinear twin adds on top.
inline constexpr uint32_t kPB_EdgeBump = 0x20000;
inline constexpr uint32_t kPB_EdgeBumpBilerp = 0x40000;

/// The environment map as a span reads it, once per call. Columns and rows are masked to the map's own size, at
/// most 256: a smaller map is read within itself, a larger one only in its first 256 columns and rows.
class CPB_EnvMapView {
public:
    explicit CPB_EnvMapView(const CPB_ScannerGouraud& s)
        : mShift(static_cast<uint32_t>(25 - s.mEnvShift) & 31),
          mColourShift(std::max<uint32_t>(12, static_cast<uint32_t>(25 - s.mEnvShift) & 31)) {
        const CPB_PixelBucket& m = s.mEnvBucket;
        if (Usable(m)) {
            mRow0 = reinterpret_cast<const uint32_t*>(m.mRow0);
            mStride = m.mRowStride >> 2;
            mMaskU = Mask(m.mWidth);
            mMaskV = Mask(m.mHeight);
        }
    }

    /// Whether a map of this description can be read: valid, 32-bit, with pixels and a size.
    static bool Usable(const CPB_PixelBucket& m) {
        return m.mValid && m.mRow0 && m.mDepth == 32 && m.mWidth > 0 && m.mHeight > 0;
    }

    /// The texel at coordinates (u, v) moved by `du` and `dv` texels, with the pixel's dither `d` added first.
    [[gnu::always_inline]] uint32_t At(uint32_t u, uint32_t v, uint32_t d, uint32_t du, uint32_t dv) const {
        const uint32_t column = (((u + d) >> mShift) + du) & mMaskU;
        const uint32_t row = (((v + d) >> mShift) + dv) & mMaskV;
        return mRow0[ptrdiff_t{static_cast<int32_t>(row)} * mStride + column];
    }

    uint32_t mShift;        ///< the coordinates' fraction bits
    uint32_t mColourShift;  ///< of the 16-bit colour dither; at least 12, so a column stays inside its row

private:
    static uint32_t Mask(int32_t size) { return std::min<uint32_t>(256, std::bit_floor(uint32_t(size))) - 1; }

    const uint32_t* mRow0 = nullptr;
    ptrdiff_t mStride = 0;
    uint32_t mMaskU = 0, mMaskV = 0;
};

/// Environment only: no texel, and ready when the map is.
struct CPB_EnvOnlySampler {
    static constexpr uint32_t kWordBits = kPB_EdgeTexScanner;
    static constexpr int32_t kCoordOffset = 0;
    explicit CPB_EnvOnlySampler(const CPB_ScannerGouraud& s) : mReady(CPB_EnvMapView::Usable(s.mEnvBucket)) {}
    bool Ready() const { return mReady; }
    [[gnu::always_inline]] static uint32_t Fetch(const SPB_TexCoords&, int32_t, int32_t) { return 0; }

private:
    bool mReady;
};

/// A base-texture sampler that is ready only when the environment map is too.
template <class Base>
class TPB_EnvTexelSampler : public Base {
public:
    explicit TPB_EnvTexelSampler(const CPB_ScannerGouraud& s)
        : Base(s), mReady(Base::Ready() && CPB_EnvMapView::Usable(s.mEnvBucket)) {}
    bool Ready() const { return mReady; }

private:
    bool mReady;
};

/// A base texel and what the bump texel under it moves the environment lookup by, in texels (mod 256).
struct SPB_BumpSample {
    uint32_t texel;
    uint32_t du, dv;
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
        return mRow0[ptrdiff_t{static_cast<int32_t>(row & mMaskV)} * mStride + (column & mMaskU)];
    }
    [[gnu::always_inline]] uint32_t Offset(uint32_t nibble) const { return mOffsets[nibble]; }

private:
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
        : mLevel(s, 32), mBump(s), mReady(mLevel.Ready() && mBump.Ready() && CPB_EnvMapView::Usable(s.mEnvBucket)) {}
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
            const uint32_t bc1 = lastColumn ? c0 : c0 + 1, br1 = lastRow ? r0 : r0 + 1;
            const int32_t b00 = int32_t(mBump.At(c0, r0)), b01 = int32_t(mBump.At(bc1, r0));
            const int32_t b10 = int32_t(mBump.At(c0, br1)), b11 = int32_t(mBump.At(bc1, br1));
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

/// The base texel of a sample, and the environment offsets it carries.
[[gnu::always_inline]] inline uint32_t PB_BaseTexel(uint32_t sample) {
    return sample;
}
[[gnu::always_inline]] inline uint32_t PB_BaseTexel(const SPB_BumpSample& sample) {
    return sample.texel;
}
[[gnu::always_inline]] inline uint32_t PB_BumpU(uint32_t) {
    return 0;
}
[[gnu::always_inline]] inline uint32_t PB_BumpU(const SPB_BumpSample& sample) {
    return sample.du;
}
[[gnu::always_inline]] inline uint32_t PB_BumpV(uint32_t) {
    return 0;
}
[[gnu::always_inline]] inline uint32_t PB_BumpV(const SPB_BumpSample& sample) {
    return sample.dv;
}

/// Where the levels of the multiply table come from.
enum class EPB_EnvLevels : uint8_t {
    kFlat,   ///< the scanner's colour, one level a channel for the whole polygon
    kTexel,  ///< the base texel's channel times its light (256 unlit): (light x channel) >> 11
};

/// The environment texel at the pixel's dithered coordinates (moved by the sample's bump offsets), each channel
/// mapped through the multiply table at its level. 32-bit pixels take entry level x 256 + channel and leave the top
/// byte 0; 16-bit pixels take entry level x 128 + ((channel + d) >> 2) of the layout's three tables, d the pixel's
/// dither shifted by the colour shift. A coordinate whose x step is 0 loses its fraction at the span's start.
template <EPB_EnvLevels kLevels>
class TPB_EnvLitColour {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeEnv | kPB_EdgeMulTable | kPB_EdgeRGB;
    static constexpr bool kDraws = true;
    static constexpr bool kRanged = false;
    explicit TPB_EnvLitColour(const CPB_ScannerGouraud& s)
        : mMap(s),
          mDu(static_cast<uint32_t>(s.mDrDx)),
          mDv(static_cast<uint32_t>(s.mDgDx)),
          mTable32(bm_32),
          mRed16(rm_16),
          mGreen16(gm_16),
          mBlue16(bm_16) {
        if constexpr (kLevels == EPB_EnvLevels::kFlat) {
            mLevel[0] = static_cast<uint32_t>(s.mEnvR >> 3);
            mLevel[1] = static_cast<uint32_t>(s.mEnvG >> 3);
            mLevel[2] = static_cast<uint32_t>(s.mEnvB >> 3);
        } else {
            mLevel[0] = s.mEnvTint ? static_cast<uint32_t>(s.mEnvR) : 256;
            mLevel[1] = s.mEnvTint ? static_cast<uint32_t>(s.mEnvG) : 256;
            mLevel[2] = s.mEnvTint ? static_cast<uint32_t>(s.mEnvB) : 256;
        }
    }

    void Begin(const CPB_Scanner& s, int32_t x, int32_t y) {
        const uint32_t whole = ~0u << mMap.mShift;
        mU = static_cast<uint32_t>(PB_PlaneAt(s, s.mR0, s.mDrDx, s.mDrDy, x, y));
        mV = static_cast<uint32_t>(PB_PlaneAt(s, s.mG0, s.mDgDx, s.mDgDy, x, y));
        if (mDu == 0)
            mU &= whole;
        if (mDv == 0)
            mV &= whole;
    }
    [[gnu::always_inline]] void Step() {
        mU += mDu;
        mV += mDv;
    }

    template <class Dest, bool = true, class Sample>
    [[gnu::always_inline]] typename Dest::Pixel Source(const Dest&, const Sample& sample, int32_t x, int32_t y) const {
        const uint32_t e = mMap.At(mU, mV, gEnvDitherMatrix[y & 3][x & 3] >> 3, PB_BumpU(sample), PB_BumpV(sample));
        uint32_t lr, lg, lb;
        if constexpr (kLevels == EPB_EnvLevels::kFlat) {
            lr = mLevel[0], lg = mLevel[1], lb = mLevel[2];
        } else {
            const uint32_t t = PB_BaseTexel(sample);
            lr = (mLevel[0] * ((t >> 16) & 255)) >> 11;
            lg = (mLevel[1] * ((t >> 8) & 255)) >> 11;
            lb = (mLevel[2] * (t & 255)) >> 11;
        }
        const uint32_t er = (e >> 16) & 255, eg = (e >> 8) & 255, eb = e & 255;
        if constexpr (Dest::kDepth == 32) {
            return (static_cast<uint32_t>(mTable32[lr * 256 + er]) << 16) |
                   (static_cast<uint32_t>(mTable32[lg * 256 + eg]) << 8) |
                   static_cast<uint32_t>(mTable32[lb * 256 + eb]);
        } else {
            const uint32_t d = gDitherMatrix[y & 3][x & 3] >> mMap.mColourShift;
            return static_cast<typename Dest::Pixel>(mRed16[lr * 128 + ((er + d) >> 2)] |
                                                     mGreen16[lg * 128 + ((eg + d) >> 2)] |
                                                     mBlue16[lb * 128 + ((eb + d) >> 2)]);
        }
    }

private:
    CPB_EnvMapView mMap;
    uint32_t mDu, mDv;
    uint32_t mU = 0, mV = 0;
    uint32_t mLevel[3];  ///< the levels (flat), or the lights (texel)
    const int32_t* mTable32;
    const int32_t* mRed16;
    const int32_t* mGreen16;
    const int32_t* mBlue16;
};

using CPB_EnvFlatColour = TPB_EnvLitColour<EPB_EnvLevels::kFlat>;
using CPB_EnvTexelColour = TPB_EnvLitColour<EPB_EnvLevels::kTexel>;
