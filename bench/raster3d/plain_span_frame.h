#pragma once

#include <algorithm>
#include <cstdint>

#include "raster3d/pb_scanner_gouraud.h"
#include "raster3d/pb_span_samplers.h"
#include "raster3d/pb_span_template.h"
#include "raster3d/pb_span_traits.h"

// What the plain loops of the benchmarks share around their pixels: the walk down two edges, the pixels of each line
// inside the clip rectangle, texture coordinates along a span, and the store of a pixel that may be blended. Each
// plain loop still writes its pixels out itself; the frame is inlined into it, so that it stays one loop.

/// Walks lines first .. end - 1 between edges a and b, taking the left one as the span procedures do, and hands
/// each line's pixels x0 .. x1 - 1 inside the clip rectangle to `line(y, x0, x1)`, passing over lines without any;
/// then advances both edges to `end` and returns it.
template <class Line>
[[gnu::always_inline]] inline int PB_PlainLines(CPB_Scanner& s, unsigned a, unsigned b, int first, int end,
                                                Line&& line) {
    unsigned l = a, r = b;
    if (s.mEdgeX[a] > s.mEdgeX[b] || (s.mEdgeX[a] == s.mEdgeX[b] && s.mEdgeStep[a] > s.mEdgeStep[b]))
        l = b, r = a;
    uint32_t xl = uint32_t(s.mEdgeX[l]), xr = uint32_t(s.mEdgeX[r]);
    for (int y = first; y < end; ++y, xl += uint32_t(s.mEdgeStep[l]), xr += uint32_t(s.mEdgeStep[r])) {
        const int x0 = std::max(int32_t(xl + 2047u) >> 12, s.mClipRect.left);
        const int x1 = std::min(int32_t(xr + 2048u) >> 12, s.mClipRect.right);
        if (x0 < x1)
            line(y, x0, x1);
    }
    const uint32_t lines = uint32_t(end - first);
    s.mEdgeX[l] = int32_t(uint32_t(s.mEdgeX[l]) + uint32_t(s.mEdgeStep[l]) * lines);
    s.mEdgeX[r] = int32_t(uint32_t(s.mEdgeX[r]) + uint32_t(s.mEdgeStep[r]) * lines);
    return end;
}

/// How a plain loop's span finds its texture coordinates.
enum class EPB_PlainCoords { kNone, kAffine, kPerspective };

/// Those of a span with or without a texture, and with or without perspective.
template <bool kTexture, bool kPerspective>
constexpr EPB_PlainCoords kPB_PlainCoords = kPerspective ? EPB_PlainCoords::kPerspective
                                            : kTexture   ? EPB_PlainCoords::kAffine
                                                         : EPB_PlainCoords::kNone;

/// Texture coordinates u and v along one span, at the scanner's level, with `kOffset` (half a level-0 texel for
/// the filters) taken off before the level shift: affine ones start at the span's first pixel and step by du and
/// dv a pixel; perspective ones are divided exactly at the start of each run of 2^k pixels and step evenly within
/// it. Without coordinates all four stay 0.
template <EPB_PlainCoords kCoords, uint32_t kOffset>
class TPB_PlainCoords {
public:
    [[gnu::always_inline]] TPB_PlainCoords(const CPB_ScannerGouraud& s, int x0, int y)
        : mShift(s.mMipLevel & 31), mK(PB_PerspectiveShift(s.mDzDx)), mRuns(kPerspective && s.mDzDx != 0) {
        if constexpr (kPerspective) {
            const float fx = float(x0 - s.mPlaneX), fy = float(y - s.mPlaneY);
            mW = (fx * s.mDzDxF + s.mZ0F) + fy * s.mDzDyF;
            mUW = (fx * s.mDuDxF + s.mU0F) + fy * s.mDuDyF;
            mVW = (fx * s.mDvDxF + s.mV0F) + fy * s.mDvDyF;
            mNextW = float(1 << mK) * s.mDzDxF, mNextU = float(1 << mK) * s.mDuDxF, mNextV = float(1 << mK) * s.mDvDxF;
            mQ = 1.0f / mW;
            u = Level(mUW * mQ);
            v = Level(mVW * mQ);
            Advance();
        } else if constexpr (kCoords == EPB_PlainCoords::kAffine) {
            u = uint32_t(int32_t(uint32_t(PB_PlaneAt(s, s.mU0, s.mDuDx, s.mDuDy, x0, y)) - kOffset) >> mShift);
            v = uint32_t(int32_t(uint32_t(PB_PlaneAt(s, s.mV0, s.mDvDx, s.mDvDy, x0, y)) - kOffset) >> mShift);
            du = uint32_t(s.mDuDx >> mShift);
            dv = uint32_t(s.mDvDx >> mShift);
        }
    }

    /// Hands the span x0 .. x1 - 1 to `run(x, e)` a run at a time; the run draws pixels x .. e - 1, stepping u and v
    /// by du and dv, and leaves x at e.
    template <class Run>
    [[gnu::always_inline]] void Runs(int x0, int x1, Run&& run) {
        const int length = mRuns ? 1 << mK : x1 - x0;
        for (int x = x0; x < x1;) {
            if constexpr (kPerspective) {
                du = uint32_t(int32_t(Level(mUW * mQ) - u) >> mK);
                dv = uint32_t(int32_t(Level(mVW * mQ) - v) >> mK);
            }
            const int e = x1 - x > length ? x + length : x1;
            if (kPerspective && e < x1)
                Advance();
            run(x, e);
        }
    }

    uint32_t u = 0, v = 0, du = 0, dv = 0;

private:
    static constexpr bool kPerspective = kCoords == EPB_PlainCoords::kPerspective;

    uint32_t Level(float product) const {
        return uint32_t(int32_t(uint32_t(PB_PerspectiveFixed(product)) - kOffset) >> mShift);
    }
    void Advance() {
        mW += mNextW, mUW += mNextU, mVW += mNextV;
        mQ = 1.0f / mW;
    }

    int mShift, mK;
    bool mRuns;
    float mW = 0, mUW = 0, mVW = 0, mQ = 0;
    float mNextW = 0, mNextU = 0, mNextV = 0;
};

/// A pixel of a plain loop's span: where it lies, and what the planes give there.
template <class Pixel>
struct TPB_PlainPixel {
    Pixel* row;     ///< the line's pixels
    int32_t* zRow;  ///< and their depths
    int x, y;
    uint32_t z;        ///< the depth, with the scanner's offset
    uint32_t u, v;     ///< texture coordinates at the level
    uint32_t r, g, b;  ///< the colour planes, in which environment coordinates ride too
};

/// A line start for PB_PlainSpans that changes nothing.
inline constexpr auto PB_PlainLineAsItIs = [](auto&) {};

/// The line start of the environment spans: coordinates that do not change along a line keep only the bits above
/// `shift`, those of their texel.
inline auto PB_PlainEnvLineStart(const CPB_Scanner& s, int shift) {
    return [&s, shift](auto& p) {
        if (s.mDrDx == 0)
            p.r &= ~0u << shift;
        if (s.mDgDx == 0)
            p.g &= ~0u << shift;
    };
}

/// Walks the spans of lines first .. end - 1 between edges a and b as PB_PlainLines does, with depth, the colour
/// planes and the texture coordinates at every pixel. `start(p)` sees each line's first pixel before anything is
/// drawn and may change what the planes start at; `pixel(p)` draws each pixel, which it may take apart as
/// `const auto [row, zRow, x, y, z, u, v, r, g, b] = p`. Returns `end`.
template <class Pixel, EPB_PlainCoords kCoords, uint32_t kOffset, class Start, class Draw>
[[gnu::always_inline]] inline int PB_PlainSpans(CPB_ScannerGouraud& s, unsigned a, unsigned b, int first, int end,
                                                Start&& start, Draw&& pixel) {
    return PB_PlainLines(s, a, b, first, end, [&](int y, int x0, int x1) {
        TPB_PlainPixel<Pixel> p;
        p.row = reinterpret_cast<Pixel*>(s.mBucket.mRow0 + ptrdiff_t(y) * s.mBucket.mRowStride);
        p.zRow = s.mZBuffer + ptrdiff_t(y) * s.mBucket.mWidth;
        p.y = y;
        p.z = uint32_t(s.DepthAt(x0, y));
        p.r = uint32_t(PB_PlaneAt(s, s.mR0, s.mDrDx, s.mDrDy, x0, y));
        p.g = uint32_t(PB_PlaneAt(s, s.mG0, s.mDgDx, s.mDgDy, x0, y));
        p.b = uint32_t(PB_PlaneAt(s, s.mB0, s.mDbDx, s.mDbDy, x0, y));
        start(p);
        TPB_PlainCoords<kCoords, kOffset> c(s, x0, y);
        c.Runs(x0, x1, [&](int& x, int e) {
            for (; x < e; ++x, c.u += c.du, c.v += c.dv, p.z += uint32_t(s.mDzDx), p.r += uint32_t(s.mDrDx),
                          p.g += uint32_t(s.mDgDx), p.b += uint32_t(s.mDbDx)) {
                p.x = x;
                p.u = c.u;
                p.v = c.v;
                pixel(p);
            }
        });
    });
}

/// Stores the colour n at pixel x of a row, blended over what is there by `weight` (0 to 256) when `blends` and the
/// weight is 254 or less; 16-bit pixels blend by a 5-bit weight dithered across the 4 x 4 block.
template <class Pixel>
[[gnu::always_inline]] inline void PB_PlainStore(Pixel* row, int x, int y, Pixel n, bool blends, uint32_t weight,
                                                 uint32_t rbMask16) {
    if (blends && weight <= 254) {
        if constexpr (sizeof(Pixel) == 2)
            n = Pixel(PB_Blend16(row[x], n, (weight + (gPB_QDitherMatrix[y & 3][x & 3] >> 5)) >> 3, rbMask16));
        else
            n = PB_Blend32(row[x], n, weight);
    }
    row[x] = n;
}

/// The texel of a fine bilinear sample at (u, v), 16.16 in texels shifted by one, wrapping at the masks.
template <class At>
[[gnu::always_inline]] inline uint32_t PB_PlainFineTexel(const At& at, uint32_t u, uint32_t v, uint32_t mu,
                                                         uint32_t mv) {
    const uint32_t i = (u >> 17) & mu, j = (v >> 17) & mv;
    const uint32_t i1 = i == mu ? 0 : i + 1, j1 = j == mv ? 0 : j + 1;
    const uint32_t fu = (u >> 9) & 0xFF, fv = (v >> 9) & 0xFF;
    return PB_Blend32(PB_Blend32(at(i, j), at(i1, j), fu), PB_Blend32(at(i, j1), at(i1, j1), fu), fv);
}

/// The texel of a quarter-step bilinear sample at (u, v), wrapping at the masks.
template <class At>
[[gnu::always_inline]] inline uint32_t PB_PlainQuarterTexel(const At& at, uint32_t u, uint32_t v, uint32_t mu,
                                                            uint32_t mv) {
    const uint32_t i = (u >> 17) & mu, i1 = i == mu ? 0 : i + 1;
    const uint32_t j = (v >> 17) & mv, j1 = j == mv ? 0 : j + 1;
    return PB_QuarterFilter(at(i, j), at(i1, j), at(i, j1), at(i1, j1), (u >> 15) & 3, (v >> 15) & 3);
}
