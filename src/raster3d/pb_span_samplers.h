#pragma once

#include <cstdint>

#include "raster3d/pb_scanner_gouraud.h"
#include "raster3d/pb_span_traits.h"

// Texture samplers of the edge scanner, and the opacities that read what they sample. A sampler reads the
// scanner's current level once per call and is ready only when the level can be read safely: present, of the
// texel depth it expects, and with masks inside it. Rows are addressed with the signed row stride in pointer
// width, so bottom-up textures work.

/// A level of texels of type T as a sampler reads it.
template <class T>
class TPB_Level {
public:
    TPB_Level(const CPB_ScannerGouraud& s, int depth)
        : mMaskU(static_cast<uint32_t>(s.mTexMaskU)), mMaskV(static_cast<uint32_t>(s.mTexMaskV)) {
        const CPB_PixelBucket* t = s.mTexture;
        mReady = t && t->mRow0 && t->mDepth == depth && s.mTexMaskU >= 0 && s.mTexMaskV >= 0 &&
                 s.mTexMaskU < t->mWidth && s.mTexMaskV < t->mHeight;
        if (mReady) {
            mRow0 = reinterpret_cast<const T*>(t->mRow0);
            mStride = t->mRowStride >> (sizeof(T) == 4 ? 2 : sizeof(T) == 2 ? 1 : 0);
        }
    }
    bool Ready() const { return mReady; }
    /// Texel (column, row) of the level; both inside its masks.
    [[gnu::always_inline]] T At(uint32_t column, uint32_t row) const {
        return mRow0[ptrdiff_t{static_cast<int32_t>(row)} * mStride + column];
    }
    /// The first texel of a row of the level, inside its mask.
    [[gnu::always_inline]] const T* Row(uint32_t row) const {
        return mRow0 + ptrdiff_t{static_cast<int32_t>(row)} * mStride;
    }

    uint32_t mMaskU, mMaskV;

private:
    const T* mRow0 = nullptr;
    ptrdiff_t mStride = 0;
    bool mReady = false;
};

/// The nearest 32-bit texel; coordinates wrap.
class CPB_PointSampler {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeTexScanner | kPB_EdgeTextured;
    static constexpr int32_t kCoordOffset = 0;
    explicit CPB_PointSampler(const CPB_ScannerGouraud& s) : mLevel(s, 32) {}
    bool Ready() const { return mLevel.Ready(); }
    [[gnu::always_inline]] uint32_t Fetch(const SPB_TexCoords& uv, int32_t, int32_t) const {
        return mLevel.At((uv.u >> 17) & mLevel.mMaskU, (uv.v >> 17) & mLevel.mMaskV);
    }

private:
    TPB_Level<uint32_t> mLevel;
};

/// One 8-bit texel of the 2 x 2 around the sample, chosen by the pixel's place in the dither: the entry >> 3
/// and less half a texel are added to both coordinates at the level.
class CPB_DitherSampler {
public:
    static constexpr uint32_t kWordBits =
        kPB_EdgeTexScanner | kPB_EdgeTextured | kPB_EdgeTexel8 | kPB_EdgeTexel8B | kPB_EdgeTexel8C;
    static constexpr int32_t kCoordOffset = 0;
    explicit CPB_DitherSampler(const CPB_ScannerGouraud& s) : mLevel(s, 8) {}
    bool Ready() const { return mLevel.Ready(); }
    [[gnu::always_inline]] uint32_t Fetch(const SPB_TexCoords& uv, int32_t x, int32_t y) const {
        const uint32_t d = (gDitherMatrix[y & 3][x & 3] >> 3) - 0x10000u;
        return mLevel.At(((uv.u + d) >> 17) & mLevel.mMaskU, ((uv.v + d) >> 17) & mLevel.mMaskV);
    }

private:
    TPB_Level<uint8_t> mLevel;
};

/// The quarter-step bilinear filter of four 32-bit texels, on whole words: each is cut to six bits a byte,
/// mixed across by the two bits under the column, cut again, and mixed down by the two bits under the row. Every
/// byte comes out 0 to 252.
[[gnu::always_inline]] inline uint32_t PB_QuarterFilter(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11,
                                                        uint32_t fu, uint32_t fv) {
    constexpr uint32_t kSix = 0x3F3F3F3F;
    t00 = (t00 >> 2) & kSix;
    t10 = (t10 >> 2) & kSix;
    t01 = (t01 >> 2) & kSix;
    t11 = (t11 >> 2) & kSix;
    const uint32_t top = ((t00 * (4 - fu) + t10 * fu) >> 2) & kSix;
    const uint32_t bottom = ((t01 * (4 - fu) + t11 * fu) >> 2) & kSix;
    return top * (4 - fv) + bottom * fv;
}

/// How the bilinear footprint meets the texture's edges.
enum class EPB_Edges : uint8_t {
    kWrap,   ///< the last column mixes with column 0, the last row with row 0
    kClamp,  ///< the last column and row mix with themselves; coordinates below 0 take column and row 0
};

/// Four 32-bit texels around the sample mixed in quarters. The coordinates are moved back by half a level-0
/// texel before the level shift, so at level 0 a texel centre reads that texel alone.
template <EPB_Edges kEdges>
class TPB_QuarterBilerpSampler {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeTexScanner | kPB_EdgeTextured;
    static constexpr int32_t kCoordOffset = 0x10000;
    explicit TPB_QuarterBilerpSampler(const CPB_ScannerGouraud& s) : mLevel(s, 32) {}
    bool Ready() const { return mLevel.Ready(); }
    [[gnu::always_inline]] uint32_t Fetch(const SPB_TexCoords& uv, int32_t, int32_t) const {
        uint32_t i, i1, j, j1;
        Taps(uv.u, mLevel.mMaskU, i, i1);
        Taps(uv.v, mLevel.mMaskV, j, j1);
        // Each of the two rows is found once and read twice. Four row-times-stride indices led the compiler to pick
        // the wrapped second column with a conditional move, which every texel load then waited on.
        const uint32_t* const top = mLevel.Row(j);
        const uint32_t* const bottom = mLevel.Row(j1);
        return PB_QuarterFilter(top[i], top[i1], bottom[i], bottom[i1], (uv.u >> 15) & 3, (uv.v >> 15) & 3);
    }

private:
    [[gnu::always_inline]] static void Taps(uint32_t c, uint32_t mask, uint32_t& first, uint32_t& second) {
        if constexpr (kEdges == EPB_Edges::kWrap) {
            first = (c >> 17) & mask;
            second = first == mask ? 0 : first + 1;
        } else {
            first = static_cast<int32_t>(c) < 0 ? 0 : (c >> 17) & ~mask ? mask : c >> 17;
            second = static_cast<int32_t>(c) < 0 || first == mask ? first : first + 1;
        }
    }

    TPB_Level<uint32_t> mLevel;
};

using CPB_BilerpSampler = TPB_QuarterBilerpSampler<EPB_Edges::kWrap>;
using CPB_ClampBilerpSampler = TPB_QuarterBilerpSampler<EPB_Edges::kClamp>;

/// Writes a pixel of coverage `cv` (an 8-bit alpha times an opacity of 0 .. 256): below 256 it keeps its colour,
/// above 0xFEFF it takes the source, else a blend by cv >> 8.
template <class Dest, class Source>
[[gnu::always_inline]] inline void PB_PutCoverage(const Dest& dest, typename Dest::Pixel* row, int32_t x, int32_t y,
                                                  uint32_t cv, Source&& source) {
    const uint32_t a = cv >> 8;
    if (a == 0)
        return;
    row[x] = a > 254 ? source() : dest.Blend(row[x], source(), a, x, y);
}

/// Per-texel alpha: the texel's top byte through the scanner's alpha table, times its alpha, is the coverage cv;
/// a = cv >> 8. A pixel of a = 0 keeps its colour; above 254 it takes the texel, else a blend by a.
class CPB_TexelAlphaOpacity {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeTexelAlpha | kPB_EdgeAlpha;
    explicit CPB_TexelAlphaOpacity(const CPB_Scanner& s)
        : mTable(s.mAlphaTable), mAlpha(static_cast<uint32_t>(s.mAlpha)) {}
    static void Begin(int32_t) {}
    template <class Dest, class Source>
    [[gnu::always_inline]] void Put(const Dest& dest, typename Dest::Pixel* row, int32_t x, int32_t y, uint32_t sample,
                                    Source&& source) const {
        PB_PutCoverage(dest, row, x, y, mTable[sample >> 24] * mAlpha, source);
    }

private:
    const uint8_t* mTable;
    uint32_t mAlpha;
};

/// Coverage: the 8-bit sample through the alpha table, times the alpha, lays the source colour over the blend
/// source's pixel at the same place. No coverage rewrites the pixel with the blend source's, full coverage with
/// the colour. The blend source is the scanner's own only when it is valid, of the destination's depth and at
/// least as large; otherwise it is the destination.
class CPB_MaskOpacity {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeAlpha;
    explicit CPB_MaskOpacity(const CPB_ScannerGouraud& s)
        : mTable(s.mAlphaTable), mAlpha(static_cast<uint32_t>(s.mAlpha)) {
        const CPB_PixelBucket& source = Usable(s.mAuxBucket, s.mBucket) ? s.mAuxBucket : s.mBucket;
        mRow0 = source.mRow0;
        mStride = source.mRowStride;
    }

    void Begin(int32_t y) { mRow = mRow0 + ptrdiff_t{y} * mStride; }
    template <class Dest, class Source>
    [[gnu::always_inline]] void Put(const Dest& dest, typename Dest::Pixel* row, int32_t x, int32_t y, uint32_t sample,
                                    Source&& source) const {
        const uint32_t cover = mTable[sample] * mAlpha;
        const typename Dest::Pixel e = reinterpret_cast<const typename Dest::Pixel*>(mRow)[x];
        row[x] = cover < 256 ? e : cover > 0xFEFF ? source() : dest.Blend(e, source(), cover >> 8, x, y);
    }

private:
    static bool Usable(const CPB_PixelBucket& aux, const CPB_PixelBucket& dest) {
        return aux.mValid && aux.mRow0 && aux.mDepth == dest.mDepth && aux.mWidth >= dest.mWidth &&
               aux.mHeight >= dest.mHeight;
    }

    const uint8_t* mTable;
    uint32_t mAlpha;
    const uint8_t* mRow0;
    ptrdiff_t mStride;
    const uint8_t* mRow = nullptr;
};
