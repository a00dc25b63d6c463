/*
 * Renders environment spans, plain or weighted by the map's own alpha, with hand-written loops
 * that the template instances are measured against. Literal checks the buckets, derives masks and
 * shifts once, and lets PB_PlainSpans call it back for each pixel. That callback tests depth and
 * dither, reads the map and the optional texture, and combines them through the multiply tables.
 * kBenches ties instances to loops, and registration runs them on an EnvDrawing.
 */
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/raster3d/env_drawing.h"
#include "bench/raster3d/plain_span_bench.h"
#include "bench/raster3d/plain_span_frame.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_env.h"
#include "raster3d/pb_span_families.h"
#include "raster3d/pb_span_samplers.h"

// Every instance of the environment families against the same span written out as one plain loop, with the
// instance's features as compile-time switches: what the template must keep up with. Each pair must also draw the
// same picture.

namespace {

// kNone belongs to the words without a texture. kBilerp goes through PB_PlainQuarterTexel and
// kFine through PB_PlainFineTexel.
enum class Filter { kNone, kPoint, kBilerp, kFine };

/// The span of the template word W with the sampler F, as one loop.
template <Filter F, uint32_t W>
int Literal(CPB_Scanner* base, unsigned a, unsigned b, int first, int end) {
    constexpr bool k16 = W & kPB_EdgeDest16, kPersp = W & kPB_EdgePerspective, kTex = W & kPB_EdgeTexture;
    // Map alpha switches the plain blend off, so exactly one rule decides the weight of a blended
    // pixel.
    constexpr bool kMapAlpha = W & kPB_EdgeMapAlpha, kBlend = (W & kPB_EdgeAlpha) && !kMapAlpha;
    constexpr bool kDoor = W & kPB_EdgeAlphaDither, kTest = W & kPB_EdgeZTest, kWrite = W & kPB_EdgeZWrite;
    // Half of the 1 << 17 that makes one texel; point sampling and untextured spans take none.
    constexpr uint32_t kOffset = F == Filter::kBilerp || F == Filter::kFine ? 0x10000 : 0;
    using Pixel = std::conditional_t<k16, uint16_t, uint32_t>;
    auto* s = static_cast<CPB_ScannerGouraud*>(base);
    if (end <= first)
        return end;
    const CPB_PixelBucket& map = s->mEnvBucket;
    const CPB_PixelBucket* tex = s->mTexture;
    if (!map.mValid || !map.mRow0 || map.mDepth != 32 || map.mWidth < 1 || map.mHeight < 1)
        return LocalScanTwoEdgesNULL(base, a, b, first, end);
    // The texture is checked only when the word samples one, so untextured spans may run with
    // mTexture null.
    if (kTex && (!tex || tex->mDepth != 32 || s->mTexMaskU >= tex->mWidth || s->mTexMaskV >= tex->mHeight))
        return LocalScanTwoEdgesNULL(base, a, b, first, end);
    const uint32_t* env = reinterpret_cast<const uint32_t*>(map.mRow0);
    const ptrdiff_t envPitch = map.mRowStride >> 2;
    // Doubles up to the largest power of two within the map, at most 256. A width of 300 ends at
    // 256 and one of 100 at 64; taking one away gives masks of 255 and 63. A width of 1 gives a
    // mask of 0, so one column is read throughout.
    uint32_t emu = 1, emv = 1;
    while (emu < 256 && int32_t(emu * 2) <= map.mWidth)
        emu *= 2;
    while (emv < 256 && int32_t(emv * 2) <= map.mHeight)
        emv *= 2;
    --emu, --emv;
    // es is the shift from map coordinates to texels, and ds scales the dither for 16-bit output.
    // An mEnvShift of 8 gives 17 for both; 20 gives 5 and 12, because ds has a floor.
    const int es = (25 - s->mEnvShift) & 31, ds = std::max(12, 25 - s->mEnvShift);
    const uint32_t* texels = kTex ? reinterpret_cast<const uint32_t*>(tex->mRow0) : nullptr;
    const ptrdiff_t pitch = kTex ? tex->mRowStride >> 2 : 0;
    const uint32_t mu = uint32_t(s->mTexMaskU), mv = uint32_t(s->mTexMaskV);
    const uint32_t rbMask = SPB_Layout16::Current().rbMask;
    const uint32_t alpha = uint32_t(s->mAlpha);
    // Without a tint the texel passes at the full 256, and mEnvR, mEnvG and mEnvB are ignored on
    // textured spans.
    const uint32_t lr = s->mEnvTint ? uint32_t(s->mEnvR) : 256, lg = s->mEnvTint ? uint32_t(s->mEnvG) : 256,
                   lb = s->mEnvTint ? uint32_t(s->mEnvB) : 256;
    auto at = [&](uint32_t i, uint32_t j) { return texels[ptrdiff_t{int32_t(j)} * pitch + i]; };
    constexpr EPB_PlainCoords kCoords = kPB_PlainCoords<kTex, kPersp>;
    return PB_PlainSpans<Pixel, kCoords, kOffset>(
        *s, a, b, first, end, PB_PlainEnvLineStart(*s, es), [&](const TPB_PlainPixel<Pixel>& p) {
            const auto [row, zRow, x, y, z, u, v, eu, ev, blue] = p;
            // A stored depth above z hides the pixel; equal depths draw.
            if (kTest && zRow[x] > int32_t(z))
                return;
            // Dropped pixels must leave before the depth write below, or they would hide what is
            // drawn behind them later.
            if (kDoor && gDitherMatrix[y & 3][x & 3] >= alpha << 12)
                return;
            // A pixel that turns out to have weight zero further down has already written its
            // depth here.
            if (kWrite)
                zRow[x] = int32_t(z);
            const uint32_t ed = gEnvDitherMatrix[y & 3][x & 3] >> 3;
            // The dither goes in before the shift, so pixels near a texel border may read the next
            // texel. The masks repeat the map.
            const uint32_t m = env[ptrdiff_t{int32_t(((ev + ed) >> es) & emv)} * envPitch + (((eu + ed) >> es) & emu)];
            uint32_t weight = alpha;
            if constexpr (kMapAlpha) {
                // The alpha comes from the environment texel, not the texture, so the map has to
                // be read before the weight is known. An entry of 64 with an alpha of 128 gives
                // 32.
                weight = (s->mAlphaTable[m >> 24] * alpha) >> 8;
                if (weight == 0)
                    return;
            } else if constexpr (kBlend) {
                // Nothing would show at alpha zero, so the texture lookup and the store are
                // spared.
                if (alpha == 0)
                    return;
            }
            const uint32_t er = (m >> 16) & 0xFF, eg = (m >> 8) & 0xFF, eb = m & 0xFF;
            uint32_t rowR, rowG, rowB;
            if constexpr (kTex) {
                uint32_t t;
                if constexpr (F == Filter::kPoint) {
                    t = at((u >> 17) & mu, (v >> 17) & mv);
                } else if constexpr (F == Filter::kFine) {
                    t = PB_PlainFineTexel(at, u, v, mu, mv);
                } else {
                    t = PB_PlainQuarterTexel(at, u, v, mu, mv);
                }
                // Light times texel, reduced to a table row from 0 to 31 when the light is at most
                // 256: 256 * 200 >> 11 is 25.
                rowR = (lr * ((t >> 16) & 0xFF)) >> 11;
                rowG = (lg * ((t >> 8) & 0xFF)) >> 11;
                rowB = (lb * (t & 0xFF)) >> 11;
            } else {
                // With no texture the tint picks the row directly, whatever mEnvTint says.
                rowR = uint32_t(s->mEnvR) >> 3;
                rowG = uint32_t(s->mEnvG) >> 3;
                rowB = uint32_t(s->mEnvB) >> 3;
            }
            Pixel n;
            if constexpr (k16) {
                // Taken from gDitherMatrix, not from the matrix that shifted the map lookup. It is
                // added before the low two bits are cut, so a channel can round up to the next
                // column.
                const uint32_t d = gDitherMatrix[y & 3][x & 3] >> ds;
                n = Pixel(rm_16[rowR * 128 + ((er + d) >> 2)] | gm_16[rowG * 128 + ((eg + d) >> 2)] |
                          bm_16[rowB * 128 + ((eb + d) >> 2)]);
            } else {
                n = uint32_t(bm_32[rowR * 256 + er]) << 16 | uint32_t(bm_32[rowG * 256 + eg]) << 8 |
                    uint32_t(bm_32[rowB * 256 + eb]);
            }
            // weight counts only when the blend flag is set; opaque words pass false.
            PB_PlainStore(row, x, y, n, kBlend || kMapAlpha, weight, rbMask);
        });
}

template <Filter F>
constexpr auto kLoop = []<uint32_t W>() { return &Literal<F, W>; };

// EnvPoint and EnvBilerp share a word and differ only in the instance table and filter, so the two
// must be changed together. The filtered entries use kBilerp for the plain sets and kFine for the
// map alpha sets.
const SPlainBench kBenches[] = {
    PB_PlainBench<kPB_EnvSetWord>("Env", &kPB_EnvSpans, kLoop<Filter::kNone>),
    PB_PlainBench<kPB_EnvSetTexWord>("EnvPoint", &kPB_EnvPointSpans, kLoop<Filter::kPoint>),
    PB_PlainBench<kPB_EnvSetPerspWord>("EnvPointPersp", &kPB_EnvPointPerspSpans, kLoop<Filter::kPoint>),
    PB_PlainBench<kPB_EnvSetTexWord>("EnvBilerp", &kPB_EnvBilerpSpans, kLoop<Filter::kBilerp>),
    PB_PlainBench<kPB_EnvSetPerspWord>("EnvBilerpPersp", &kPB_EnvBilerpPerspSpans, kLoop<Filter::kBilerp>),
    PB_PlainBench<kPB_EnvMapAlphaWord>("EnvAlpha", &kPB_EnvAlphaSpans, kLoop<Filter::kNone>),
    PB_PlainBench<kPB_EnvMapAlphaTexWord>("EnvAlphaPoint", &kPB_EnvAlphaPointSpans, kLoop<Filter::kPoint>),
    PB_PlainBench<kPB_EnvMapAlphaPerspWord>("EnvAlphaPointPersp", &kPB_EnvAlphaPointPerspSpans, kLoop<Filter::kPoint>),
    PB_PlainBench<kPB_EnvMapAlphaTexWord>("EnvAlphaBilerp", &kPB_EnvAlphaBilerpSpans, kLoop<Filter::kFine>),
    PB_PlainBench<kPB_EnvMapAlphaPerspWord>("EnvAlphaBilerpPersp", &kPB_EnvAlphaBilerpPerspSpans, kLoop<Filter::kFine>),
};

// Stands below kBenches because it reads that table during static initialization.
const bool kRegistered = (PB_RegisterAgainstPlain<EnvDrawing>(kBenches), true);

}  // namespace
