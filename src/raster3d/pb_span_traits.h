#pragma once

#include <algorithm>
#include <cstdint>

#include "raster3d/pb_span_pixels.h"
#include "raster3d/pb_span_template.h"

// The traits of the edge scanner (pb_edge_scanner.h). Each trait is a small class: its constructor reads what it
// needs from the scanner once per call, and its members run per span or per pixel. A family picks one of each;
// a new kind is a new class in a header of its own, and the body never changes. Every trait also names its bits
// of the template word, kWordBits; an instance's word is the union of its traits' bits.
//
//   destination  Pixel, Row(y), Colour<kClamp>(r, g, b, x, y) with kUnclampedMax, Texel(word),
//                Blend(old, source, a, x, y)
//   depth        kTests, kWrites, Passes(z, stored)
//   coordinates  Start(span, uv) -> runs, whose Next(x0, x1, uv) gives each run of pixels and its steps
//   sampler      Ready(), Fetch(uv, x, y) -> a sample (a word here; any type its colour and opacity read:
//                the opacities that ignore it take any);
//                kCoordOffset, taken off before the level shift; optionally kFetchesFirst, to read the sample
//                before the depth test and the screen door
//   colour       Begin(scanner, x, y) per span, Step() per pixel, Source(dest, sample, x, y) -> a pixel;
//                with kRanged, InRange(count, max) tells that Source<Dest, false> needs no clamps this span;
//                optionally Ready(), without which nothing is drawn, and Sample(sample, x, y), which joins a texel
//                of the colour's own to the sampler's sample for the opacity and Source (pb_span_env_traits.h)
//   opacity      Begin(y) per span, Put(dest, row, x, y, sample, source): writes the pixel, calling source()
//                only when it needs it

// --- Destinations ---------------------------------------------------------------------------------------------

/// A channel of 25 fraction bits, taken as signed and clamped to 0 .. 2^25 - 1, so that white and values
/// extrapolated past the vertices never spill into the next field.
[[gnu::always_inline]] inline uint32_t PB_ClampChannel(uint32_t v) {
    return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(v), 0, (1 << 25) - 1));
}

/// Each of the four bytes of `d` moved toward `s` by floor((s - d) a / 256), two bytes per multiplication.
[[gnu::always_inline]] inline uint32_t PB_Blend32(uint32_t d, uint32_t s, uint32_t a) {
    const uint32_t dH = (d >> 8) & 0xFF00FF, dL = d & 0xFF00FF;
    const uint32_t sH = (s >> 8) & 0xFF00FF, sL = s & 0xFF00FF;
    const uint32_t odd = ((sH - dH) * a + (dH << 8)) & 0xFF00FF00u;
    const uint32_t even = (dL + (((sL - dL) * a) >> 8)) & 0xFF00FF;
    return odd | even;
}

/// Each field of the 16-bit layout whose red and blue fields are `rb` moved toward `s` by floor((s - d) w / 32),
/// two field groups per multiplication. A bit outside the fields (bit 15 of 5-5-5) blends as a field of one bit.
[[gnu::always_inline]] inline uint32_t PB_Blend16(uint32_t d, uint32_t s, uint32_t w, uint32_t rb) {
    const uint32_t g = ~rb;
    const uint32_t dRB = d & rb, dG = (d & g) >> 5, sG = (s & g) >> 5;
    const uint32_t lane1 = (dRB + ((((s & rb) - dRB) * w) >> 5)) & rb;
    const uint32_t lane2 = ((dG << 5) + (sG - dG) * w) & g & 0xFFE0;
    return lane1 | lane2;
}

/// The 16-bit blend weight for an 8-bit one at pixel (x, y): (a + (entry >> 5)) >> 3, 0 to 32.
[[gnu::always_inline]] inline uint32_t PB_DitheredWeight(uint32_t a, int32_t x, int32_t y) {
    return (a + (gPB_QDitherMatrix[y & 3][x & 3] >> 5)) >> 3;
}

/// 32-bit destinations, 0x00RRGGBB as the spans write it.
class CPB_Dest32 {
public:
    static constexpr uint32_t kWordBits = 0;
    using Pixel = uint32_t;
    static constexpr int kDepth = 32;

    explicit CPB_Dest32(const CPB_Scanner& s) : mRow0(s.mBucket.mRow0), mStride(s.mBucket.mRowStride >> 2) {}

    Pixel* Row(int32_t y) const { return reinterpret_cast<Pixel*>(mRow0) + ptrdiff_t{y} * mStride; }
    /// The largest channel that Colour<false> packs as Colour<true> would.
    static constexpr uint32_t kUnclampedMax = (1u << 25) - 1;
    /// Channels of 25 fraction bits, clamped unless the caller knows them in 0 .. kUnclampedMax; no dither.
    template <bool kClamp = true>
    [[gnu::always_inline]] static Pixel Colour(uint32_t r, uint32_t g, uint32_t b, int32_t, int32_t) {
        if constexpr (kClamp) {
            r = PB_ClampChannel(r);
            g = PB_ClampChannel(g);
            b = PB_ClampChannel(b);
        }
        return ((r >> 17) << 16) | ((g >> 17) << 8) | (b >> 17);
    }
    [[gnu::always_inline]] static Pixel Texel(uint32_t word) { return word; }
    [[gnu::always_inline]] static Pixel Blend(Pixel old, Pixel source, uint32_t a, int32_t, int32_t) {
        return PB_Blend32(old, source, a);
    }

private:
    uint8_t* mRow0;
    ptrdiff_t mStride;
};

/// 16-bit destinations in the current layout, read once per call: five-bit levels at the layout's shifts (the
/// lowest bit of a six-bit field stays 0), blended by the layout's red-blue mask with a dithered weight.
class CPB_Dest16 {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeAs16;
    using Pixel = uint16_t;
    static constexpr int kDepth = 16;

    explicit CPB_Dest16(const CPB_Scanner& s)
        : mRow0(s.mBucket.mRow0), mStride(s.mBucket.mRowStride >> 1), mLayout(SPB_Layout16::Current()) {}

    Pixel* Row(int32_t y) const { return reinterpret_cast<Pixel*>(mRow0) + ptrdiff_t{y} * mStride; }
    /// The largest channel whose dithered level stays below 32 whatever the dither entry.
    static constexpr uint32_t kUnclampedMax = (1u << 25) - 1 - 0xF8000;
    /// Channels of 25 fraction bits, each clamped and dithered to a level (V + d) >> 20 clamped to 31; the clamps
    /// are left out when the caller knows the channels in 0 .. kUnclampedMax.
    template <bool kClamp = true>
    [[gnu::always_inline]] Pixel Colour(uint32_t r, uint32_t g, uint32_t b, int32_t x, int32_t y) const {
        const uint32_t d = gDitherMatrix[y & 3][x & 3];
        if constexpr (kClamp)
            return mLayout.Pack(Level(r, d), Level(g, d), Level(b, d));
        else
            return mLayout.Pack((r + d) >> 20, (g + d) >> 20, (b + d) >> 20);
    }
    /// The top five bits of red, green and blue, truncated.
    [[gnu::always_inline]] Pixel Texel(uint32_t word) const {
        return mLayout.Pack((word >> 19) & 31, (word >> 11) & 31, (word >> 3) & 31);
    }
    [[gnu::always_inline]] Pixel Blend(Pixel old, Pixel source, uint32_t a, int32_t x, int32_t y) const {
        return static_cast<Pixel>(PB_Blend16(old, source, PB_DitheredWeight(a, x, y), mLayout.rbMask));
    }

private:
    [[gnu::always_inline]] static uint32_t Level(uint32_t v, uint32_t d) {
        return std::min((PB_ClampChannel(v) + d) >> 20, 31u);
    }

    uint8_t* mRow0;
    ptrdiff_t mStride;
    SPB_Layout16 mLayout;
};

// --- Depth ----------------------------------------------------------------------------------------------------

/// What a span does with depth. Edge families pass equal depths; `kStrict` makes equal fail.
template <EPB_Depth D, bool kStrict = false>
struct TPB_Depth {
    static constexpr bool kTests = PB_Tests(D);
    static constexpr bool kWrites = PB_Writes(D);
    static constexpr uint32_t kWordBits = (kTests ? kPB_EdgeZTest : 0u) | (kWrites ? kPB_EdgeZWrite : 0u);
    static constexpr bool kAny = D != EPB_Depth::kNone;
    [[gnu::always_inline]] static bool Passes(int32_t z, int32_t stored) { return kStrict ? z > stored : z >= stored; }
};

// --- Coordinates ----------------------------------------------------------------------------------------------

/// Texture coordinates at the current level, 17 fraction bits, and their steps per pixel.
struct SPB_TexCoords {
    uint32_t u = 0, v = 0, du = 0, dv = 0;
    [[gnu::always_inline]] void Step() {
        u += du;
        v += dv;
    }
};

/// The runs of one span, as coordinates hand them out: Next gives the next run's pixels and sets the
/// coordinates' steps for it, continuing from the coordinates as the pixels left them; false after the last.
/// A single run for coordinates without perspective.
class CPB_SingleRun {
public:
    explicit CPB_SingleRun(const SPB_Run& run) : mX0(run.x0), mX1(run.x1) {}
    [[gnu::always_inline]] bool Next(int32_t& x0, int32_t& x1, SPB_TexCoords&) {
        if (mDone)
            return false;
        x0 = mX0;
        x1 = mX1;
        mDone = true;
        return true;
    }

private:
    int32_t mX0, mX1;
    bool mDone = false;
};

/// No coordinates: the whole span at once.
class CPB_NoCoords {
public:
    static constexpr uint32_t kWordBits = 0;
    CPB_NoCoords(const CPB_Scanner&, int32_t) {}
    [[gnu::always_inline]] CPB_SingleRun Start(const SPB_Run& run, SPB_TexCoords&) const { return CPB_SingleRun(run); }
};

/// The level shift of the scanner: its mip level's low five bits.
inline int PB_LevelShift(const CPB_Scanner& s) {
    return s.mMipLevel & 31;
}

/// Affine coordinates: the planes at the run's start, less `offset`, shifted to the level; the steps are shifted
/// on their own, so their low bits are lost along the span.
class CPB_AffineCoords {
public:
    static constexpr uint32_t kWordBits = 0;
    CPB_AffineCoords(const CPB_Scanner& s, int32_t offset)
        : mS(s),
          mOffset(static_cast<uint32_t>(offset)),
          mShift(PB_LevelShift(s)),
          mDu(static_cast<uint32_t>(s.mDuDx >> mShift)),
          mDv(static_cast<uint32_t>(s.mDvDx >> mShift)) {}

    [[gnu::always_inline]] CPB_SingleRun Start(const SPB_Run& run, SPB_TexCoords& uv) const {
        uv = {At(mS.mU0, mS.mDuDx, mS.mDuDy, run), At(mS.mV0, mS.mDvDx, mS.mDvDy, run), mDu, mDv};
        return CPB_SingleRun(run);
    }

private:
    uint32_t At(int32_t q0, int32_t dx, int32_t dy, const SPB_Run& run) const {
        const uint32_t q = static_cast<uint32_t>(PB_PlaneAt(mS, q0, dx, dy, run.x0, run.y)) - mOffset;
        return static_cast<uint32_t>(static_cast<int32_t>(q) >> mShift);
    }

    const CPB_Scanner& mS;
    uint32_t mOffset;
    int mShift;
    uint32_t mDu, mDv;
};

/// A perspective product in level-0 texels with 17 fraction bits: truncated and wrapped into 32 bits, as texture
/// coordinates wrap (a texture tiled thousands of times keeps its texels however far its coordinates reach), and
/// -2147483648 when it is NaN or so large that its texels are lost (at w = 0 and on slivers).
inline int32_t PB_PerspectiveFixed(float product) {
    const double scaled = static_cast<double>(product) * 33554432.0;
    if (!(scaled >= -0x1p62 && scaled < 0x1p62))
        return INT32_MIN;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(scaled))));
}

/// The subspan shift of the perspective runs: 6, 5, 4 or 3 as |dz/dx|, taken unsigned, is below 32, 2048,
/// 0x80000 or not.
inline int PB_PerspectiveShift(int32_t dzdx) {
    const uint32_t m = dzdx < 0 ? 0u - static_cast<uint32_t>(dzdx) : static_cast<uint32_t>(dzdx);
    return m < 32 ? 6 : m < 2048 ? 5 : m < 0x80000 ? 4 : 3;
}

/// What the perspective runs of every span of a call share.
struct SPB_Perspective {
    uint32_t offset;
    int shift, k;
    float n, nu, nv;  ///< depth, u and v times depth over a run of 2^k pixels

    /// A product at the level.
    [[gnu::always_inline]] uint32_t Level(float product) const {
        const uint32_t c = static_cast<uint32_t>(PB_PerspectiveFixed(product)) - offset;
        return static_cast<uint32_t>(static_cast<int32_t>(c) >> shift);
    }
};

/// The runs of one perspective span. The division for the next run is made before the pixels of this one.
class CPB_PerspectiveRuns {
public:
    CPB_PerspectiveRuns(const SPB_Perspective& p, float q, float uq, float vq, int32_t x0, int32_t x1, int32_t length,
                        SPB_TexCoords& uv)
        : mP(p), mX(x0), mX1(x1), mLength(length) {
        float r = 1.0f / q;
        uv = {mP.Level(uq * r), mP.Level(vq * r), 0, 0};
        mQ = q + mP.n;
        mUq = uq + mP.nu;
        mVq = vq + mP.nv;
        mR = 1.0f / mQ;
    }
    [[gnu::always_inline]] bool Next(int32_t& x0, int32_t& x1, SPB_TexCoords& uv) {
        if (mX >= mX1)
            return false;
        uv.du = static_cast<uint32_t>(static_cast<int32_t>(mP.Level(mUq * mR) - uv.u) >> mP.k);
        uv.dv = static_cast<uint32_t>(static_cast<int32_t>(mP.Level(mVq * mR) - uv.v) >> mP.k);
        x0 = mX;
        x1 = mX1 - mX > mLength ? mX + mLength : mX1;
        if (x1 < mX1) {
            mQ += mP.n;
            mUq += mP.nu;
            mVq += mP.nv;
            mR = 1.0f / mQ;
        }
        mX = x1;
        return true;
    }

private:
    SPB_Perspective mP;
    float mQ, mUq, mVq, mR;
    int32_t mX, mX1, mLength;
};

/// Perspective-correct coordinates: exact at the ends of runs of 2^k pixels and linear between. Each run aims
/// from where the last one stopped at the exact value 2^k pixels on; a short last run keeps the full run's step;
/// with dz/dx = 0 the whole span is one run, with the step of 64 pixels.
class CPB_PerspectiveCoords {
public:
    static constexpr uint32_t kWordBits = kPB_EdgePerspective;
    CPB_PerspectiveCoords(const CPB_Scanner& s, int32_t offset) : mS(s) {
        const int k = PB_PerspectiveShift(s.mDzDx);
        const float n = static_cast<float>(1 << k);
        mP = {static_cast<uint32_t>(offset), PB_LevelShift(s), k, n * s.mDzDxF, n * s.mDuDxF, n * s.mDvDxF};
    }

    [[gnu::always_inline]] CPB_PerspectiveRuns Start(const SPB_Run& run, SPB_TexCoords& uv) const {
        // The anchor of a wild polygon may lie anywhere: the offsets wrap, as the planes' own arithmetic does.
        const float fx = static_cast<float>(PB_WrapSub(run.x0, mS.mPlaneX));
        const float fy = static_cast<float>(PB_WrapSub(run.y, mS.mPlaneY));
        const float q = (fx * mS.mDzDxF + mS.mZ0F) + fy * mS.mDzDyF;
        const float uq = (fx * mS.mDuDxF + mS.mU0F) + fy * mS.mDuDyF;
        const float vq = (fx * mS.mDvDxF + mS.mV0F) + fy * mS.mDvDyF;
        const int32_t length = mS.mDzDx == 0 ? run.x1 - run.x0 : (1 << mP.k);
        return CPB_PerspectiveRuns(mP, q, uq, vq, run.x0, run.x1, length, uv);
    }

private:
    const CPB_Scanner& mS;
    SPB_Perspective mP;
};

// --- Samplers -------------------------------------------------------------------------------------------------

/// No texture: the sample is 0 and every call is ready.
struct CPB_NoSampler {
    static constexpr uint32_t kWordBits = 0;
    static constexpr int32_t kCoordOffset = 0;
    explicit CPB_NoSampler(const CPB_Scanner&) {}
    static bool Ready() { return true; }
    [[gnu::always_inline]] static uint32_t Fetch(const SPB_TexCoords&, int32_t, int32_t) { return 0; }
};

// --- Colours --------------------------------------------------------------------------------------------------

/// No colour: the depth-only spans.
struct CPB_NoColour {
    static constexpr uint32_t kWordBits = 0;
    static constexpr bool kDraws = false;
    static constexpr bool kRanged = false;
    explicit CPB_NoColour(const CPB_Scanner&) {}
    void Begin(const CPB_Scanner&, int32_t, int32_t) {}
    [[gnu::always_inline]] void Step() {}
};

/// Red, green and blue interpolated from the scanner's colour planes, 25 fraction bits, clamped when packed.
class CPB_GouraudColour {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeRGB | kPB_EdgeColor;
    static constexpr bool kDraws = true;
    static constexpr bool kRanged = true;
    explicit CPB_GouraudColour(const CPB_Scanner& s)
        : mDr(static_cast<uint32_t>(s.mDrDx)),
          mDg(static_cast<uint32_t>(s.mDgDx)),
          mDb(static_cast<uint32_t>(s.mDbDx)) {}

    void Begin(const CPB_Scanner& s, int32_t x, int32_t y) {
        mR = static_cast<uint32_t>(PB_PlaneAt(s, s.mR0, s.mDrDx, s.mDrDy, x, y));
        mG = static_cast<uint32_t>(PB_PlaneAt(s, s.mG0, s.mDgDx, s.mDgDy, x, y));
        mB = static_cast<uint32_t>(PB_PlaneAt(s, s.mB0, s.mDbDx, s.mDbDy, x, y));
    }
    [[gnu::always_inline]] void Step() {
        mR += mDr;
        mG += mDg;
        mB += mDb;
    }
    /// Whether every channel stays in 0 .. max over the next `count` pixels: the channels are linear, so the
    /// first and the last pixel tell. Then the span may pack without clamping.
    bool InRange(int32_t count, uint32_t max) const {
        const int64_t n = count - 1;
        auto inside = [&](uint32_t v, uint32_t step) {
            const int64_t first = static_cast<int32_t>(v);
            const int64_t last = first + n * static_cast<int32_t>(step);
            return first >= 0 && last >= 0 && first <= max && last <= max;
        };
        return inside(mR, mDr) && inside(mG, mDg) && inside(mB, mDb);
    }
    template <class Dest, bool kClamp = true>
    [[gnu::always_inline]] typename Dest::Pixel Source(const Dest& dest, uint32_t, int32_t x, int32_t y) const {
        return dest.template Colour<kClamp>(mR, mG, mB, x, y);
    }

protected:
    uint32_t mDr, mDg, mDb;
    uint32_t mR = 0, mG = 0, mB = 0;
};

/// The sample is a 32-bit texel, written as it is (32-bit) or truncated to five bits a channel (16-bit).
struct CPB_TexelColour {
    static constexpr uint32_t kWordBits = kPB_EdgeTexelDirect;
    static constexpr bool kDraws = true;
    static constexpr bool kRanged = false;
    explicit CPB_TexelColour(const CPB_Scanner&) {}
    void Begin(const CPB_Scanner&, int32_t, int32_t) {}
    [[gnu::always_inline]] void Step() {}
    template <class Dest, bool = true>
    [[gnu::always_inline]] static typename Dest::Pixel Source(const Dest& dest, uint32_t sample, int32_t, int32_t) {
        return dest.Texel(sample);
    }
};

/// The scanner's flat colour, already in the destination's format.
class CPB_FlatColour {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeTexelDirect;
    static constexpr bool kDraws = true;
    static constexpr bool kRanged = false;
    explicit CPB_FlatColour(const CPB_Scanner& s) : mColor(s.mColor) {}
    void Begin(const CPB_Scanner&, int32_t, int32_t) {}
    [[gnu::always_inline]] void Step() {}
    template <class Dest, bool = true>
    [[gnu::always_inline]] typename Dest::Pixel Source(const Dest&, uint32_t, int32_t, int32_t) const {
        return static_cast<typename Dest::Pixel>(mColor);
    }

private:
    uint32_t mColor;
};

// --- Opacity --------------------------------------------------------------------------------------------------

/// Written as it is.
struct CPB_Opaque {
    static constexpr uint32_t kWordBits = 0;
    explicit CPB_Opaque(const CPB_Scanner&) {}
    static void Begin(int32_t) {}
    template <class Dest, class Sample, class Source>
    [[gnu::always_inline]] void Put(const Dest&, typename Dest::Pixel* row, int32_t x, int32_t, const Sample&,
                                    Source&& source) const {
        row[x] = source();
    }
};

/// Blended by the scanner's alpha: 0 writes nothing, above 254 writes the source unblended.
class CPB_ConstantOpacity {
public:
    static constexpr uint32_t kWordBits = kPB_EdgeAlpha;
    explicit CPB_ConstantOpacity(const CPB_Scanner& s) : mAlpha(static_cast<uint32_t>(s.mAlpha)) {}
    static void Begin(int32_t) {}
    template <class Dest, class Sample, class Source>
    [[gnu::always_inline]] void Put(const Dest& dest, typename Dest::Pixel* row, int32_t x, int32_t y, const Sample&,
                                    Source&& source) const {
        if (mAlpha == 0)
            return;
        row[x] = mAlpha > 254 ? source() : dest.Blend(row[x], source(), mAlpha, x, y);
    }

private:
    uint32_t mAlpha;
};
