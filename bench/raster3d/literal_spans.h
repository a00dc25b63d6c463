/*
 * Draws lines first .. end - 1 between two scanner edges, with the options fixed at compile time.
 * Each line is clipped, its depth, colour and texture planes are evaluated at the first pixel, and
 * they are then stepped pixel by pixel, perspective texture coordinates in short runs. A pixel
 * passes through depth test, door dither, depth write, sampling, colour and store in that order,
 * and the helpers in `literal` do the packed blends and the fixed-point conversion. The edges move
 * on in the scanner itself, so the next call continues from `end`.
 */
#pragma once

#include <algorithm>
#include <cstdint>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_scanner_gouraud.h"
#include "raster3d/pb_span_template.h"

// Every edge-scanner instance written out as one loop, switched by its template word alone: what the template's
// instances must keep up with. The texture filter is the one thing the word does not say.

enum class ELiteralFilter { kNone, kPoint, kDither8, kWrap, kClamp };

namespace literal {

// Blends two channels per multiplication, with 8 empty bits above each. Differences may be
// negative: the borrow from the upper channel comes back as a carry when d is added, so the result
// is exact for weights 0 to 256. From 200 to 100 at weight 128: 200 - 50 = 150.
inline uint32_t Blend32(uint32_t d, uint32_t s, uint32_t a) {
    const uint32_t dH = (d >> 8) & 0xFF00FF, dL = d & 0xFF00FF, sH = (s >> 8) & 0xFF00FF, sL = s & 0xFF00FF;
    return (((sH - dH) * a + (dH << 8)) & 0xFF00FF00u) | ((dL + (((sL - dL) * a) >> 8)) & 0xFF00FF);
}

// The weight drops to 5 bits, with the dither added before the shift: 160 with a dither term of 0
// gives 20 of 32. The field outside m is shifted down by 5 first, so that its product lands back
// in place.
inline uint32_t Blend16(uint32_t d, uint32_t s, uint32_t a, int x, int y, uint32_t m) {
    const uint32_t w = (a + (gPB_QDitherMatrix[y & 3][x & 3] >> 5)) >> 3, n = ~m;
    const uint32_t rb = ((d & m) + ((((s & m) - (d & m)) * w) >> 5)) & m;
    const uint32_t g = ((((s & n) >> 5) - ((d & n) >> 5)) * w + (((d & n) >> 5) << 5)) & n & 0xFFE0;
    return rb | g;
}

// Scales by 2^25 and keeps the low 32 bits, so large coordinates wrap. NaN fails both comparisons
// and gives INT32_MIN, as do values too large for the int64_t conversion.
inline int32_t Fixed(float p) {
    const double v = double(p) * 33554432.0;
    return v >= -0x1p62 && v < 0x1p62 ? int32_t(uint32_t(int64_t(v))) : INT32_MIN;
}

}  // namespace literal

template <uint32_t F, ELiteralFilter kFilter>
int LiteralSpan(CPB_Scanner* base, unsigned a, unsigned b, int first, int end) {
    auto* s = static_cast<CPB_ScannerGouraud*>(base);
    if (end <= first)
        return end;
    constexpr bool k16 = F & kPB_EdgeDest16, kTest = F & kPB_EdgeZTest, kWrite = F & kPB_EdgeZWrite;
    constexpr bool kDepth = kTest || kWrite, kDoor = F & kPB_EdgeAlphaDither, kRGB = F & kPB_EdgeRGB;
    constexpr bool kTex = F & kPB_EdgeTexture, kPersp = F & kPB_EdgePerspective, k8 = F & kPB_EdgeTexel8;
    // 8-bit texels and texel alpha multiply the scanner's alpha into their own weight, so the
    // constant blend must stay off for them.
    constexpr bool kTexelAlpha = F & kPB_EdgeTexelAlpha, kBlend = (F & kPB_EdgeAlpha) && !k8 && !kTexelAlpha;
    constexpr bool kColour = kRGB || kTex;
    // Half a texel, as a texel is 1 << 17. At level 0, u = 0x70000 (3.5 texels) becomes 0x60000:
    // texel 3 with fraction 0, its centre.
    constexpr uint32_t kOffset = kFilter == ELiteralFilter::kWrap || kFilter == ELiteralFilter::kClamp ? 0x10000 : 0;
    const CPB_PixelBucket* t = s->mTexture;
    // A texture of the wrong depth, or smaller than its masks reach, counts as none: no pixel is
    // drawn, but the edges still advance.
    if constexpr (kTex)
        if (!t || t->mDepth != (k8 ? 8 : 32) || s->mTexMaskU >= t->mWidth || s->mTexMaskV >= t->mHeight ||
            s->mTexMaskU < 0 || s->mTexMaskV < 0)
            t = nullptr;
    unsigned l = a, r = b;
    // Edges that start at the same x are ordered by step, since the one with the smaller step is
    // on the left from the next line on.
    if (s->mEdgeX[a] > s->mEdgeX[b] || (s->mEdgeX[a] == s->mEdgeX[b] && s->mEdgeStep[a] > s->mEdgeStep[b]))
        l = b, r = a;
    const uint32_t alpha = uint32_t(s->mAlpha);
    const uint32_t m = uint32_t(grbmask16);
    const int sr = grshift16, sg = ggshift16, sb = gbshift16;
    const int L = s->mMipLevel & 31;
    const uint32_t maskU = uint32_t(s->mTexMaskU), maskV = uint32_t(s->mTexMaskV);
    const uint8_t* tex = t ? t->mRow0 : nullptr;
    const ptrdiff_t tStride = t ? (k8 ? t->mRowStride : t->mRowStride >> 2) : 0;
    // Only 8-bit texels read from here. Without an auxiliary bucket that matches in depth and is
    // large enough, they blend over the target itself.
    const CPB_PixelBucket& aux =
        s->mAuxBucket.mValid && s->mAuxBucket.mRow0 && s->mAuxBucket.mDepth == s->mBucket.mDepth &&
                s->mAuxBucket.mWidth >= s->mBucket.mWidth && s->mAuxBucket.mHeight >= s->mBucket.mHeight
            ? s->mAuxBucket
            : s->mBucket;
    int k = 6;
    if constexpr (kPersp) {
        // The steeper the depth, the shorter the run between divisions: a slope of 1000 gives k =
        // 5, 32 pixels. Negating as unsigned keeps INT32_MIN defined.
        const uint32_t mag = s->mDzDx < 0 ? 0u - uint32_t(s->mDzDx) : uint32_t(s->mDzDx);
        k = mag < 32 ? 6 : mag < 2048 ? 5 : mag < 0x80000 ? 4 : 3;
    }
    const float n = float(1 << k), dq = n * s->mDzDxF, duq = n * s->mDuDxF, dvq = n * s->mDvDxF;
    uint32_t xl = uint32_t(s->mEdgeX[l]), xr = uint32_t(s->mEdgeX[r]);
    for (int y = first; y < end; ++y, xl += uint32_t(s->mEdgeStep[l]), xr += uint32_t(s->mEdgeStep[r])) {
        // Edges have 12 fraction bits. A left edge at 2048 (half a pixel) starts at pixel 0, at
        // 2049 at pixel 1; a right edge at 2048 still includes pixel 0.
        const int xs = std::max(int32_t(xl + 2047u) >> 12, s->mClipRect.left);
        const int xe = std::min(int32_t(xr + 2048u) >> 12, s->mClipRect.right);
        if (xs >= xe || (kTex && !t))
            continue;
        uint8_t* row = s->mBucket.mRow0 + ptrdiff_t(y) * s->mBucket.mRowStride;
        const uint8_t* auxRow = aux.mRow0 + ptrdiff_t(y) * aux.mRowStride;
        int32_t* zRow = kDepth ? s->mZBuffer + ptrdiff_t(y) * s->mBucket.mWidth : nullptr;
        // Distances to the plane's origin may be negative; modulo 2^32 the sums still come out
        // right.
        const uint32_t dx = uint32_t(xs - s->mPlaneX), dy = uint32_t(y - s->mPlaneY);
        uint32_t z = uint32_t(s->mZ0) + dx * uint32_t(s->mDzDx) + dy * uint32_t(s->mDzDy) + uint32_t(s->mZTranslate);
        uint32_t R = uint32_t(s->mR0) + dx * uint32_t(s->mDrDx) + dy * uint32_t(s->mDrDy);
        uint32_t G = uint32_t(s->mG0) + dx * uint32_t(s->mDgDx) + dy * uint32_t(s->mDgDy);
        uint32_t B = uint32_t(s->mB0) + dx * uint32_t(s->mDbDx) + dy * uint32_t(s->mDbDy);
        // Channels that stay in range over the whole span need no clamps: the first and last pixel tell.
        const int64_t top = k16 ? (1 << 25) - 1 - 0xF8000 : (1 << 25) - 1;
        // The last value is worked out in 64 bits, so a channel that would wrap in 32 counts as
        // outside. For 16-bit targets `top` leaves room for a dither of up to 0xF8000.
        auto inside = [&](uint32_t first, int32_t step) {
            const int64_t f = int32_t(first), l = f + int64_t(xe - xs - 1) * step;
            return f >= 0 && l >= 0 && f <= top && l <= top;
        };
        const bool inRange = kRGB && inside(R, s->mDrDx) && inside(G, s->mDgDx) && inside(B, s->mDbDx);
        uint32_t u = 0, v = 0, du = 0, dv = 0;
        float q = 0, uq = 0, vq = 0, rq = 0;
        int runLength = xe - xs;
        if constexpr (kTex && !kPersp) {
            u = uint32_t(int32_t(uint32_t(s->mU0) + dx * uint32_t(s->mDuDx) + dy * uint32_t(s->mDuDy) - kOffset) >> L);
            v = uint32_t(int32_t(uint32_t(s->mV0) + dx * uint32_t(s->mDvDx) + dy * uint32_t(s->mDvDy) - kOffset) >> L);
            du = uint32_t(s->mDuDx >> L);
            dv = uint32_t(s->mDvDx >> L);
        }
        if constexpr (kPersp) {
            const float fx = float(xs - s->mPlaneX), fy = float(y - s->mPlaneY);
            q = (fx * s->mDzDxF + s->mZ0F) + fy * s->mDzDyF;
            uq = (fx * s->mDuDxF + s->mU0F) + fy * s->mDuDyF;
            vq = (fx * s->mDvDxF + s->mV0F) + fy * s->mDvDyF;
            rq = 1.0f / q;
            u = uint32_t(int32_t(uint32_t(literal::Fixed(uq * rq)) - kOffset) >> L);
            v = uint32_t(int32_t(uint32_t(literal::Fixed(vq * rq)) - kOffset) >> L);
            // From here on q, uq, vq and rq describe the end of the coming run, while u and v
            // stand at its start.
            q += dq, uq += duq, vq += dvq, rq = 1.0f / q;
            // With constant depth the coordinates are linear, so one step serves the whole span
            // and no further division is needed.
            if (s->mDzDx != 0)
                runLength = 1 << k;
        }
        for (int x = xs; x < xe;) {
            if constexpr (kPersp) {
                // Measured from where u actually stands, so what one run's step lost by truncation
                // is made up in the next.
                du = uint32_t(int32_t(uint32_t(int32_t(uint32_t(literal::Fixed(uq * rq)) - kOffset) >> L) - u) >> k);
                dv = uint32_t(int32_t(uint32_t(int32_t(uint32_t(literal::Fixed(vq * rq)) - kOffset) >> L) - v) >> k);
            }
            // The last run may be short: 40 pixels at k = 5 are drawn as 32 and 8, the 8 with the
            // step of a full run.
            const int e = xe - x > runLength ? x + runLength : xe;
            if (kPersp && e < xe)
                q += dq, uq += duq, vq += dvq, rq = 1.0f / q;
            // The planes step in the loop header, so that a pixel left by `continue` still moves
            // them on.
            for (; x < e; ++x, z += uint32_t(s->mDzDx), R += uint32_t(s->mDrDx), G += uint32_t(s->mDgDx),
                          B += uint32_t(s->mDbDx), u += du, v += dv) {
                // Larger depths win, and equal ones draw.
                if (kTest && int32_t(z) < zRow[x])
                    continue;
                // Comes before the depth write, so a dropped pixel leaves its old depth.
                if (kDoor && !(gDitherMatrix[y & 3][x & 3] < (alpha << 12)))
                    continue;
                // Written before any texel alpha is known: a pixel whose weight turns out 0 still
                // stores its depth.
                if (kWrite)
                    zRow[x] = int32_t(z);
                if constexpr (!kColour)
                    continue;
                uint32_t sample = 0;
                if constexpr (kFilter == ELiteralFilter::kPoint) {
                    sample = reinterpret_cast<const uint32_t*>(
                        tex)[ptrdiff_t(int32_t((v >> 17) & maskV)) * tStride + ((u >> 17) & maskU)];
                } else if constexpr (kFilter == ELiteralFilter::kDither8) {
                    const uint32_t d = (gDitherMatrix[y & 3][x & 3] >> 3) - 0x10000u;
                    sample = tex[ptrdiff_t(int32_t(((v + d) >> 17) & maskV)) * tStride + (((u + d) >> 17) & maskU)];
                } else if constexpr (kFilter == ELiteralFilter::kWrap || kFilter == ELiteralFilter::kClamp) {
                    uint32_t i, i1, j, j1;
                    if constexpr (kFilter == ELiteralFilter::kWrap) {
                        i = (u >> 17) & maskU, j = (v >> 17) & maskV;
                        i1 = i == maskU ? 0 : i + 1, j1 = j == maskV ? 0 : j + 1;
                    } else {
                        // Left of the texture both neighbours are texel 0, and past the mask both
                        // are the last one, so the fraction has no effect there.
                        i = int32_t(u) < 0 ? 0 : (u >> 17) & ~maskU ? maskU : u >> 17;
                        j = int32_t(v) < 0 ? 0 : (v >> 17) & ~maskV ? maskV : v >> 17;
                        i1 = int32_t(u) < 0 || i == maskU ? i : i + 1;
                        j1 = int32_t(v) < 0 || j == maskV ? j : j + 1;
                    }
                    const uint32_t* t0 = reinterpret_cast<const uint32_t*>(tex) + ptrdiff_t(int32_t(j)) * tStride;
                    const uint32_t* t1 = reinterpret_cast<const uint32_t*>(tex) + ptrdiff_t(int32_t(j1)) * tStride;
                    // Texels are cut to 6 bits a channel so that four quarter weights fit in a
                    // byte. The last sum is not shifted down, which restores the scale: 255
                    // becomes 63, then 63 * 4 = 252.
                    const uint32_t fu = (u >> 15) & 3, fv = (v >> 15) & 3, c = 0x3F3F3F3F;
                    const uint32_t top = ((((t0[i] >> 2) & c) * (4 - fu) + ((t0[i1] >> 2) & c) * fu) >> 2) & c;
                    const uint32_t bot = ((((t1[i] >> 2) & c) * (4 - fu) + ((t1[i1] >> 2) & c) * fu) >> 2) & c;
                    sample = top * (4 - fv) + bot * fv;
                }
                // The source colour in the destination's format.
                uint32_t src;
                // Colour planes take precedence over the texel's colour; the texel then counts
                // only through its alpha or coverage.
                if constexpr (kRGB) {
                    const uint32_t d = k16 ? gDitherMatrix[y & 3][x & 3] : 0;
                    if (inRange) {
                        src = k16 ? ((R + d) >> 20 << sr) | ((G + d) >> 20 << sg) | ((B + d) >> 20 << sb)
                                  : ((R >> 17) << 16) | ((G >> 17) << 8) | (B >> 17);
                    } else {
                        // The dither can carry a full channel to 32, hence the second limit of 31
                        // after the shift.
                        const uint32_t cr = uint32_t(std::clamp(int32_t(R), 0, (1 << 25) - 1));
                        const uint32_t cg = uint32_t(std::clamp(int32_t(G), 0, (1 << 25) - 1));
                        const uint32_t cb = uint32_t(std::clamp(int32_t(B), 0, (1 << 25) - 1));
                        src = k16 ? (std::min((cr + d) >> 20, 31u) << sr) | (std::min((cg + d) >> 20, 31u) << sg) |
                                        (std::min((cb + d) >> 20, 31u) << sb)
                                  : ((cr >> 17) << 16) | ((cg >> 17) << 8) | (cb >> 17);
                    }
                } else if constexpr (k8) {
                    src = k16 ? (s->mColor & 0xFFFF) : s->mColor;
                } else if constexpr (k16) {
                    src = (((sample >> 19) & 31) << sr) | (((sample >> 11) & 31) << sg) | (((sample >> 3) & 31) << sb);
                } else {
                    src = sample;
                }
                auto put = [&](uint32_t value) {
                    if constexpr (k16)
                        reinterpret_cast<uint16_t*>(row)[x] = uint16_t(value);
                    else
                        reinterpret_cast<uint32_t*>(row)[x] = value;
                };
                auto old = [&](const uint8_t* line) -> uint32_t {
                    if constexpr (k16)
                        return reinterpret_cast<const uint16_t*>(line)[x];
                    else
                        return reinterpret_cast<const uint32_t*>(line)[x];
                };
                auto mix = [&](uint32_t d, uint32_t w) {
                    if constexpr (k16)
                        return literal::Blend16(d, src, w, x, y, m);
                    else
                        return literal::Blend32(d, src, w);
                };
                if constexpr (k8) {
                    // A table entry of 128 at alpha 256 gives 32768, weight 128. Uncovered pixels
                    // are stored too, because the background may come from the auxiliary bucket;
                    // weights from 255 up store the source unblended.
                    const uint32_t cover = s->mAlphaTable[sample] * alpha;
                    const uint32_t e8 = old(auxRow);
                    put(cover < 256 ? e8 : cover > 0xFEFF ? src : mix(e8, cover >> 8));
                } else if constexpr (kTexelAlpha) {
                    const uint32_t cv = s->mAlphaTable[sample >> 24] * alpha;
                    // Here the background is the target itself, so weight 0 needs no store.
                    if (cv >> 8)
                        put(cv > 65279 ? src : mix(old(row), cv >> 8));
                } else if constexpr (kBlend) {
                    if (alpha)
                        put(alpha > 254 ? src : mix(old(row), alpha));
                } else {
                    put(src);
                }
            }
        }
    }
    // The loop stepped copies, so the scanner's edges move here by all lines, including those that
    // drew nothing: a step of 0x800 over 4 lines adds 0x2000, two pixels.
    const uint32_t lines = uint32_t(end - first);
    s->mEdgeX[l] = int32_t(uint32_t(s->mEdgeX[l]) + uint32_t(s->mEdgeStep[l]) * lines);
    s->mEdgeX[r] = int32_t(uint32_t(s->mEdgeX[r]) + uint32_t(s->mEdgeStep[r]) * lines);
    return end;
}
