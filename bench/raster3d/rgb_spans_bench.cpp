#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "bench/raster3d/plain_span_bench.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_texture.h"
#include "raster3d/pb_span_families.h"
#include "raster3d/pb_span_samplers.h"
#include "tests/raster3d/support/guarded_bucket.h"

// Every instance of the RGB texture families, and of the alpha-bilinear texture family, against the same span
// written out as one plain loop, with the instance's features as compile-time switches: what the template must
// keep up with.

namespace {

enum class Filter { kPoint, kBilerp, kClamp, kFine };

/// The column of a multiply table, clamped into its row.
inline uint32_t Column(int32_t c, int shift, int32_t last) {
    return static_cast<uint32_t>(std::clamp(c >> shift, 0, last));
}

/// The span of the template word W with the sampler F, as one loop.
template <Filter F, uint32_t W>
int Literal(CPB_Scanner* base, unsigned a, unsigned b, int first, int end) {
    constexpr bool k16 = W & kPB_EdgeDest16, kPersp = W & kPB_EdgePerspective, kRGB = W & kPB_EdgeModulate;
    constexpr bool kTexelAlpha = W & kPB_EdgeTexelAlpha, kBlend = (W & kPB_EdgeAlpha) && !kTexelAlpha;
    constexpr bool kDoor = W & kPB_EdgeAlphaDither, kTest = W & kPB_EdgeZTest, kWrite = W & kPB_EdgeZWrite;
    constexpr uint32_t kOffset = F == Filter::kPoint ? 0 : 0x10000;
    using Pixel = std::conditional_t<k16, uint16_t, uint32_t>;
    auto* s = static_cast<CPB_ScannerGouraud*>(base);
    if (end <= first)
        return end;
    const CPB_PixelBucket* tex = s->mTexture;
    if (!tex || tex->mDepth != 32 || s->mTexMaskU >= tex->mWidth || s->mTexMaskV >= tex->mHeight)
        return LocalScanTwoEdgesNULL(base, a, b, first, end);
    const uint32_t* texels = reinterpret_cast<const uint32_t*>(tex->mRow0);
    const ptrdiff_t pitch = tex->mRowStride >> 2;
    const uint32_t mu = uint32_t(s->mTexMaskU), mv = uint32_t(s->mTexMaskV);
    const int shift = s->mMipLevel & 31;
    const SPB_Layout16 layout = SPB_Layout16::Current();
    const uint32_t alpha = uint32_t(s->mAlpha);
    const int k = PB_PerspectiveShift(s->mDzDx);
    auto at = [&](uint32_t i, uint32_t j) { return texels[ptrdiff_t{int32_t(j)} * pitch + i]; };

    unsigned l = a, r = b;
    if (s->mEdgeX[a] > s->mEdgeX[b] || (s->mEdgeX[a] == s->mEdgeX[b] && s->mEdgeStep[a] > s->mEdgeStep[b]))
        l = b, r = a;
    uint32_t xl = uint32_t(s->mEdgeX[l]), xr = uint32_t(s->mEdgeX[r]);
    for (int y = first; y < end; ++y, xl += uint32_t(s->mEdgeStep[l]), xr += uint32_t(s->mEdgeStep[r])) {
        const int x0 = std::max(int32_t(xl + 2047u) >> 12, s->mClipRect.left);
        const int x1 = std::min(int32_t(xr + 2048u) >> 12, s->mClipRect.right);
        if (x0 >= x1)
            continue;
        Pixel* row = reinterpret_cast<Pixel*>(s->mBucket.mRow0 + ptrdiff_t(y) * s->mBucket.mRowStride);
        int32_t* zRow = s->mZBuffer + ptrdiff_t(y) * s->mBucket.mWidth;
        uint32_t z = uint32_t(s->DepthAt(x0, y));
        uint32_t cr = uint32_t(PB_PlaneAt(*s, s->mR0, s->mDrDx, s->mDrDy, x0, y));
        uint32_t cg = uint32_t(PB_PlaneAt(*s, s->mG0, s->mDgDx, s->mDgDy, x0, y));
        uint32_t cb = uint32_t(PB_PlaneAt(*s, s->mB0, s->mDbDx, s->mDbDy, x0, y));
        auto level = [&](float product) {
            return uint32_t(int32_t(uint32_t(PB_PerspectiveFixed(product)) - kOffset) >> shift);
        };
        uint32_t u, v, du, dv;
        float w = 0, uw = 0, vw = 0, q = 0;
        const float nW = float(1 << k) * s->mDzDxF, nU = float(1 << k) * s->mDuDxF, nV = float(1 << k) * s->mDvDxF;
        if constexpr (kPersp) {
            const float fx = float(x0 - s->mPlaneX), fy = float(y - s->mPlaneY);
            w = (fx * s->mDzDxF + s->mZ0F) + fy * s->mDzDyF;
            uw = (fx * s->mDuDxF + s->mU0F) + fy * s->mDuDyF;
            vw = (fx * s->mDvDxF + s->mV0F) + fy * s->mDvDyF;
            q = 1.0f / w;
            u = level(uw * q);
            v = level(vw * q);
            w += nW, uw += nU, vw += nV, q = 1.0f / w;
        } else {
            u = uint32_t(int32_t(uint32_t(PB_PlaneAt(*s, s->mU0, s->mDuDx, s->mDuDy, x0, y)) - kOffset) >> shift);
            v = uint32_t(int32_t(uint32_t(PB_PlaneAt(*s, s->mV0, s->mDvDx, s->mDvDy, x0, y)) - kOffset) >> shift);
            du = uint32_t(s->mDuDx >> shift);
            dv = uint32_t(s->mDvDx >> shift);
        }
        const int length = kPersp && s->mDzDx != 0 ? 1 << k : x1 - x0;
        for (int x = x0; x < x1;) {
            if constexpr (kPersp) {
                du = uint32_t(int32_t(level(uw * q) - u) >> k);
                dv = uint32_t(int32_t(level(vw * q) - v) >> k);
            }
            const int e = x1 - x > length ? x + length : x1;
            if (kPersp && e < x1)
                w += nW, uw += nU, vw += nV, q = 1.0f / w;
            for (; x < e; ++x, u += du, v += dv, z += uint32_t(s->mDzDx), cr += uint32_t(s->mDrDx),
                          cg += uint32_t(s->mDgDx), cb += uint32_t(s->mDbDx)) {
                if (kTest && zRow[x] > int32_t(z))
                    continue;
                const uint32_t d = gDitherMatrix[y & 3][x & 3];
                if (kDoor && d >= alpha << 12)
                    continue;
                if (kWrite)
                    zRow[x] = int32_t(z);
                uint32_t t;
                if constexpr (F == Filter::kPoint) {
                    t = at((u >> 17) & mu, (v >> 17) & mv);
                } else if constexpr (F == Filter::kFine) {
                    const uint32_t i = (u >> 17) & mu, j = (v >> 17) & mv;
                    const uint32_t i1 = i == mu ? 0 : i + 1, j1 = j == mv ? 0 : j + 1;
                    const uint32_t fu = (u >> 9) & 0xFF, fv = (v >> 9) & 0xFF;
                    t = PB_Blend32(PB_Blend32(at(i, j), at(i1, j), fu), PB_Blend32(at(i, j1), at(i1, j1), fu), fv);
                } else {
                    uint32_t i, i1, j, j1;
                    if constexpr (F == Filter::kBilerp) {
                        i = (u >> 17) & mu, i1 = i == mu ? 0 : i + 1;
                        j = (v >> 17) & mv, j1 = j == mv ? 0 : j + 1;
                    } else {
                        i = int32_t(u) < 0 ? 0 : (u >> 17) & ~mu ? mu : u >> 17;
                        i1 = int32_t(u) < 0 || i == mu ? i : i + 1;
                        j = int32_t(v) < 0 ? 0 : (v >> 17) & ~mv ? mv : v >> 17;
                        j1 = int32_t(v) < 0 || j == mv ? j : j + 1;
                    }
                    t = PB_QuarterFilter(at(i, j), at(i1, j), at(i, j1), at(i1, j1), (u >> 15) & 3, (v >> 15) & 3);
                }
                uint32_t weight = alpha;
                if constexpr (kTexelAlpha) {
                    weight = (s->mAlphaTable[t >> 24] * alpha) >> 8;
                    if (weight == 0)
                        continue;
                } else if constexpr (kBlend) {
                    if (alpha == 0)
                        continue;
                }
                Pixel n;
                if constexpr (kRGB && !k16) {
                    n = uint32_t(bm_32[((t >> 11) & 0x1F00) + Column(int32_t(cr), 17, 255)]) << 16 |
                        uint32_t(bm_32[((t >> 3) & 0x1F00) + Column(int32_t(cg), 17, 255)]) << 8 |
                        uint32_t(bm_32[((t << 5) & 0x1F00) + Column(int32_t(cb), 17, 255)]);
                } else if constexpr (kRGB) {
                    n = Pixel(rm_16[((t >> 12) & 0xF80) + Column(int32_t(cr + d), 19, 127)] |
                              gm_16[((t >> 4) & 0xF80) + Column(int32_t(cg + d), 19, 127)] |
                              bm_16[((t << 4) & 0xF80) + Column(int32_t(cb + d), 19, 127)]);
                } else if constexpr (k16) {
                    n = layout.Pack((t >> 19) & 31, (t >> 11) & 31, (t >> 3) & 31);
                } else {
                    n = t;
                }
                if ((kBlend || kTexelAlpha) && weight <= 254) {
                    if constexpr (k16)
                        n = Pixel(PB_Blend16(row[x], n, (weight + (gPB_QDitherMatrix[y & 3][x & 3] >> 5)) >> 3,
                                             layout.rbMask));
                    else
                        n = PB_Blend32(row[x], n, weight);
                }
                row[x] = n;
            }
        }
    }
    const uint32_t lines = uint32_t(end - first);
    s->mEdgeX[l] = int32_t(uint32_t(s->mEdgeX[l]) + uint32_t(s->mEdgeStep[l]) * lines);
    s->mEdgeX[r] = int32_t(uint32_t(s->mEdgeX[r]) + uint32_t(s->mEdgeStep[r]) * lines);
    return end;
}

template <Filter F>
constexpr auto kLoop = []<uint32_t W>() { return &Literal<F, W>; };

const SPlainBench kBenches[] = {
    PB_PlainBench<kPB_TexelAlphaWord>("TexelAlphaBilerp", &kPB_TexelAlphaBilerpSpans, kLoop<Filter::kFine>),
    PB_PlainBench<kPB_TexelAlphaPerspWord>("TexelAlphaBilerpPersp", &kPB_TexelAlphaBilerpPerspSpans,
                                           kLoop<Filter::kFine>),
    PB_PlainBench<kPB_RGBTextureWord>("RGBPoint", &kPB_RGBPointSpans, kLoop<Filter::kPoint>),
    PB_PlainBench<kPB_RGBTexturePerspWord>("RGBPointPersp", &kPB_RGBPointPerspSpans, kLoop<Filter::kPoint>),
    PB_PlainBench<kPB_RGBTextureWord>("RGBBilerp", &kPB_RGBBilerpSpans, kLoop<Filter::kBilerp>),
    PB_PlainBench<kPB_RGBTexturePerspWord>("RGBBilerpPersp", &kPB_RGBBilerpPerspSpans, kLoop<Filter::kBilerp>),
    PB_PlainBench<kPB_RGBTextureWord>("RGBClampBilerp", &kPB_RGBClampBilerpSpans, kLoop<Filter::kClamp>),
    PB_PlainBench<kPB_RGBTexturePerspWord>("RGBClampBilerpPersp", &kPB_RGBClampBilerpPerspSpans, kLoop<Filter::kClamp>),
    PB_PlainBench<kPB_RGBTexelAlphaWord>("RGBTexelAlpha", &kPB_RGBTexelAlphaSpans, kLoop<Filter::kFine>),
    PB_PlainBench<kPB_RGBTexelAlphaPerspWord>("RGBTexelAlphaPersp", &kPB_RGBTexelAlphaPerspSpans, kLoop<Filter::kFine>),
};

/// 64 spans of 512 pixels into a 512-pixel-wide bucket of the given depth, with depth and a 256 x 256 texture
/// of random texels whose alphas run the whole range; planes that keep every colour in range and walk the
/// texture at 0.7 texels a pixel.
struct Drawing {
    static constexpr int kLines = 64;
    GuardedBucket target;
    GuardedBucket texture{256, 256, 32};
    CPB_ScannerTextureRGB scanner;

    Drawing(int depth, PB_SpanProc proc, int32_t alpha) : target(512, kLines, depth) {
        std::mt19937 rng(5);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint32_t t = rng();
                std::memcpy(texture.Bucket().PixelPtr(x, y), &t, 4);
            }
        InitMultiplyTables(1);
        scanner.SetBucket(&target.Bucket());
        scanner.SetClipRect(nullptr);
        scanner.mZBuffer = target.ZBuffer();
        scanner.SetTexture(&texture.Bucket(), 0);
        scanner.mScanProc = proc;
        scanner.mAlpha = alpha;
        scanner.mDzDx = 1000;
        scanner.mDzDy = 3;
        scanner.mR0 = 40 << 17, scanner.mG0 = 128 << 17, scanner.mB0 = 200 << 17;
        scanner.mDrDx = 1 << 16, scanner.mDgDx = 1 << 15, scanner.mDbDx = -(1 << 16);
        scanner.mDuDx = 0x16666, scanner.mDvDx = 0x4000, scanner.mDuDy = 0x3000, scanner.mDvDy = 0x20000;
        scanner.mZ0F = 1.0f, scanner.mDzDxF = 1e-4f, scanner.mDzDyF = 1e-4f;
        scanner.mDuDxF = 0.7f / 256, scanner.mDvDxF = 0.1f / 256, scanner.mDuDyF = 0.1f / 256,
        scanner.mDvDyF = 1.0f / 256;
    }
    void Draw() {
        std::fill_n(target.ZBuffer(), 512 * kLines, INT32_MIN);
        scanner.mEdgeX[0] = 0;
        scanner.mEdgeX[1] = 512 << 12;
        scanner.mEdgeStep[0] = scanner.mEdgeStep[1] = 0;
        scanner.mScanProc(&scanner, 0, 1, 0, kLines);
    }
};

const bool kRegistered = (PB_RegisterAgainstPlain<Drawing>(kBenches), true);

}  // namespace
