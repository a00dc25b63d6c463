/*
 * Draws environment-mapped spans with single loops, as the yardstick for the template instances
 * with texel alpha or bump mapping. LiteralEnvSpan reads the scanner's state once, then passes
 * PB_PlainSpans a callback that tests, samples, lights and stores one pixel. The word W and the
 * EnvFilter are template arguments, so unused features drop out at compile time. kBenches pairs
 * the instances with their loops, and PB_RegisterAgainstPlain registers them on an EnvDrawing.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>

#include "bench/raster3d/env_drawing.h"
#include "bench/raster3d/plain_span_bench.h"
#include "bench/raster3d/plain_span_frame.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_env.h"
#include "raster3d/pb_span_env_bump_traits.h"
#include "raster3d/pb_span_families.h"

// Every instance of the environment families blended through the alpha table and of the bump-mapped ones against
// the same span written out as one loop, switched by its word and the filter: what the template must keep up with.

namespace {

// kPoint reads one texel, kFine mixes four with 8-bit fractions, and kQuarter mixes four with
// fractions of two bits.
enum class EnvFilter { kPoint, kFine, kQuarter };

// The largest power of two that fits, at most 256, less one: 100 gives 63 and 300 gives 255. The
// caller has already turned away sizes of zero or less.
uint32_t EnvMask(int32_t size) {
    return std::min<uint32_t>(256, std::bit_floor(uint32_t(size))) - 1;
}

/// The span of the template word W with the filter F, as one loop.
template <uint32_t W, EnvFilter F>
int LiteralEnvSpan(CPB_Scanner* base, unsigned a, unsigned b, int first, int end) {
    constexpr bool k16 = W & kPB_EdgeDest16, kTest = W & kPB_EdgeZTest, kWrite = W & kPB_EdgeZWrite;
    constexpr bool kDoor = W & kPB_EdgeAlphaDither, kTex = W & kPB_EdgeTexture, kPersp = W & kPB_EdgePerspective;
    constexpr bool kBump = W & kPB_EdgeBump, kTexelAlpha = W & kPB_EdgeTexelAlpha;
    // Texel alpha takes precedence: it computes its own weight from alpha, so the plain blend must
    // be off or the two cases would overlap.
    constexpr bool kBlend = (W & kPB_EdgeAlpha) && !kTexelAlpha;
    // One texel is 1 << 17 in u and v, so 0x10000 is half a texel. Only the filtering loops ask
    // for it.
    constexpr uint32_t kOffset = F == EnvFilter::kPoint ? 0 : 0x10000;
    using Pixel = std::conditional_t<k16, uint16_t, uint32_t>;
    auto* s = static_cast<CPB_ScannerGouraud*>(base);
    // An empty span returns before any bucket is looked at.
    if (end <= first)
        return end;
    const CPB_PixelBucket& m = s->mEnvBucket;
    const CPB_PixelBucket* t = s->mTexture;
    const CPB_PixelBucket* bm = s->mTexture2;
    if (!m.mValid || !m.mRow0 || m.mDepth != 32 || m.mWidth <= 0 || m.mHeight <= 0)
        return LocalScanTwoEdgesNULL(base, a, b, first, end);
    // The mask is also the highest index, so it must lie below the size: a mask of 255 needs at
    // least 256 texels.
    if (kTex && (!t || t->mDepth != 32 || s->mTexMaskU >= t->mWidth || s->mTexMaskV >= t->mHeight))
        return LocalScanTwoEdgesNULL(base, a, b, first, end);
    if (kBump && (!bm || bm->mDepth != 8 || !bm->mRow0))
        return LocalScanTwoEdgesNULL(base, a, b, first, end);
    const uint32_t* env = reinterpret_cast<const uint32_t*>(m.mRow0);
    // Strides are in bytes; shifting by 2 turns them into steps of 32-bit texels.
    const ptrdiff_t envPitch = m.mRowStride >> 2;
    const uint32_t emu = EnvMask(m.mWidth), emv = EnvMask(m.mHeight);
    // The mask keeps the shift within 0 to 31, where shifting a 32-bit value is defined. An
    // mEnvShift of 8 gives 17 for both; k16d never goes below 12.
    const uint32_t k = uint32_t(25 - s->mEnvShift) & 31, k16d = std::max<uint32_t>(12, k);
    const uint32_t* texels = kTex ? reinterpret_cast<const uint32_t*>(t->mRow0) : nullptr;
    const ptrdiff_t pitch = kTex ? t->mRowStride >> 2 : 0;
    const uint32_t mu = uint32_t(s->mTexMaskU), mv = uint32_t(s->mTexMaskV);
    const uint8_t* bumps = kBump ? bm->mRow0 : nullptr;
    const ptrdiff_t bumpPitch = kBump ? bm->mRowStride : 0;
    // A bump map smaller than the texture repeats across it: a texture mask of 255 with a bump
    // width of 64 leaves a mask of 63.
    const uint32_t bmu = kBump ? mu & uint32_t(bm->mWidth - 1) : 0, bmv = kBump ? mv & uint32_t(bm->mHeight - 1) : 0;
    const uint32_t alpha = uint32_t(s->mAlpha);
    // 256 is the neutral light: a texel channel of 255 then gives 256 * 255 >> 11 = 31, the last
    // of 32 table rows.
    const uint32_t light[3] = {s->mEnvTint ? uint32_t(s->mEnvR) : 256, s->mEnvTint ? uint32_t(s->mEnvG) : 256,
                               s->mEnvTint ? uint32_t(s->mEnvB) : 256};
    const uint32_t flat[3] = {uint32_t(s->mEnvR >> 3), uint32_t(s->mEnvG >> 3), uint32_t(s->mEnvB >> 3)};
    const SPB_Layout16 layout = SPB_Layout16::Current();
    auto at = [&](uint32_t i, uint32_t j) { return texels[ptrdiff_t{int32_t(j)} * pitch + i]; };
    auto bumpAt = [&](uint32_t i, uint32_t j) { return bumps[ptrdiff_t{int32_t(j & bmv)} * bumpPitch + (i & bmu)]; };
    constexpr EPB_PlainCoords kCoords = kPB_PlainCoords<kTex, kPersp>;
    // The callback runs for one pixel at a time, so a return inside it skips that pixel and the
    // span goes on.
    return PB_PlainSpans<Pixel, kCoords, kOffset>(
        *s, a, b, first, end, PB_PlainEnvLineStart(*s, k), [&](const TPB_PlainPixel<Pixel>& p) {
            const auto [row, zRow, x, y, z, u, v, eu, ev, blue] = p;
            // Larger depths are nearer here, and an equal depth still draws.
            if (kTest && zRow[x] > int32_t(z))
                return;
            const uint32_t dm = gDitherMatrix[y & 3][x & 3];
            // An alpha of 128 sets the limit at 0x80000, and pixels whose matrix entry reaches it
            // are dropped. This stands before the depth write, so dropped pixels leave the depth
            // buffer alone.
            if (kDoor && dm >= alpha << 12)
                return;
            // Comes before the weight is known, so a pixel that later returns with weight zero has
            // still stored its depth.
            if (kWrite)
                zRow[x] = int32_t(z);
            uint32_t texel = 0, bu = 0, bv = 0;
            if constexpr (kTex) {
                const uint32_t i = (u >> 17) & mu, j = (v >> 17) & mv;
                // Past the last texel the neighbour wraps round to the first.
                const uint32_t i1 = i == mu ? 0 : i + 1, j1 = j == mv ? 0 : j + 1;
                if constexpr (F == EnvFilter::kPoint) {
                    texel = at(i, j);
                } else if constexpr (F == EnvFilter::kFine) {
                    // The eight bits below the texel index. A u of 0x50000 is texel 2.5: index 2
                    // and a fraction of 128.
                    const uint32_t fu = (u >> 9) & 0xFF, fv = (v >> 9) & 0xFF;
                    texel = PB_Blend32(PB_Blend32(at(i, j), at(i1, j), fu), PB_Blend32(at(i, j1), at(i1, j1), fu), fv);
                } else {
                    // Keeps just the top two bits of the fraction, so the same 0x50000 gives 2, or
                    // two quarters.
                    texel = PB_QuarterFilter(at(i, j), at(i1, j), at(i, j1), at(i1, j1), (u >> 15) & 3, (v >> 15) & 3);
                }
                if constexpr (kBump && F == EnvFilter::kPoint) {
                    const uint32_t bt = bumpAt(i, j);
                    // The high four bits of a bump texel choose the u offset and the low four the
                    // v offset: 0xA3 reads entries 10 and 3. As a byte, an offset of -1 becomes
                    // 255, which steps back one texel once the map's mask is applied.
                    bu = uint8_t(s->mBumpOffsets[bt >> 4]);
                    bv = uint8_t(s->mBumpOffsets[bt & 15]);
                } else if constexpr (kBump) {
                    // Unlike the texture's neighbours, these stay on the last texel at the edge
                    // instead of wrapping.
                    const uint32_t bi = i == mu ? i : i + 1, bj = j == mv ? j : j + 1;
                    const int32_t b00 = bumpAt(i, j), b01 = bumpAt(bi, j), b10 = bumpAt(i, bj), b11 = bumpAt(bi, bj);
                    const int32_t fs = int32_t((u >> 9) & 255), ft = int32_t((v >> 9) & 255);
                    // Mixes along u in two rows, then between the rows. Values of 4 and 12 at a
                    // fraction of 128 give 8. The result stays between its inputs, so it remains a
                    // valid index from 0 to 15.
                    auto half = [&](int32_t p, int32_t q2, int32_t p1, int32_t q1) {
                        const int32_t up = p + (((q2 - p) * fs) >> 8), lo = p1 + (((q1 - p1) * fs) >> 8);
                        return up + (((lo - up) * ft) >> 8);
                    };
                    bu = uint8_t(s->mBumpOffsets[half(b00 >> 4, b01 >> 4, b10 >> 4, b11 >> 4)]);
                    bv = uint8_t(s->mBumpOffsets[half(b00 & 15, b01 & 15, b10 & 15, b11 & 15)]);
                }
            }
            uint32_t weight = 256;
            if constexpr (kTexelAlpha) {
                // A table entry of 128 with an alpha of 128 gives 64. Products below 256 come out
                // as zero and the pixel is skipped.
                weight = (s->mAlphaTable[texel >> 24] * alpha) >> 8;
                if (weight == 0)
                    return;
            } else if constexpr (kBlend) {
                weight = alpha;
                if (weight == 0)
                    return;
            }
            const uint32_t d = gEnvDitherMatrix[y & 3][x & 3] >> 3;
            // The dither is added before the shift, so it can only tip the lookup into the next
            // texel, while the bump offset is added after it and moves by whole texels. The masks
            // then wrap both.
            const uint32_t et =
                env[ptrdiff_t{int32_t((((ev + d) >> k) + bv) & emv)} * envPitch + ((((eu + d) >> k) + bu) & emu)];
            uint32_t lv[3];
            // The shifts 16, 8 and 0 pick red, green and blue. Without a texture the tint alone
            // chooses the table row.
            for (int c = 0; c < 3; ++c)
                lv[c] = kTex ? (light[c] * ((texel >> (16 - 8 * c)) & 255)) >> 11 : flat[c];
            const uint32_t er = (et >> 16) & 255, eg = (et >> 8) & 255, eb = et & 255;
            Pixel n;
            if constexpr (k16) {
                const uint32_t dd = dm >> k16d;
                n = Pixel(rm_16[lv[0] * 128 + ((er + dd) >> 2)] | gm_16[lv[1] * 128 + ((eg + dd) >> 2)] |
                          bm_16[lv[2] * 128 + ((eb + dd) >> 2)]);
            } else {
                // One table serves all three channels at 32 bits. Row 31 and column 255 make index
                // 8191.
                n = uint32_t(bm_32[lv[0] * 256 + er]) << 16 | uint32_t(bm_32[lv[1] * 256 + eg]) << 8 |
                    uint32_t(bm_32[lv[2] * 256 + eb]);
            }
            PB_PlainStore(row, x, y, n, kBlend || kTexelAlpha, weight, layout.rbMask);
        });
}

// Fixes the filter and leaves the word open, so one entry of kBenches can yield loops for several
// words.
template <EnvFilter F>
constexpr auto kLoop = []<uint32_t W>() { return &LiteralEnvSpan<W, F>; };

// The filter must be matched to the instance by hand, since EnvTexelAlphaPoint and
// EnvTexelAlphaBilerp share a word. Filtered texel alpha pairs with kFine, filtered bump mapping
// with kQuarter.
const SPlainBench kBenches[] = {
    PB_PlainBench<kPB_EnvTexelAlphaWord>("EnvTexelAlpha", &kPB_EnvTexelAlphaSpans, kLoop<EnvFilter::kPoint>),
    PB_PlainBench<kPB_EnvTexelAlphaTexWord>("EnvTexelAlphaPoint", &kPB_EnvTexelAlphaPointSpans,
                                            kLoop<EnvFilter::kPoint>),
    PB_PlainBench<kPB_EnvTexelAlphaPerspWord>("EnvTexelAlphaPointPersp", &kPB_EnvTexelAlphaPointPerspSpans,
                                              kLoop<EnvFilter::kPoint>),
    PB_PlainBench<kPB_EnvTexelAlphaTexWord>("EnvTexelAlphaBilerp", &kPB_EnvTexelAlphaBilerpSpans,
                                            kLoop<EnvFilter::kFine>),
    PB_PlainBench<kPB_EnvTexelAlphaPerspWord>("EnvTexelAlphaBilerpPersp", &kPB_EnvTexelAlphaBilerpPerspSpans,
                                              kLoop<EnvFilter::kFine>),
    PB_PlainBench<kPB_EnvTwoTextureWord>("EnvBump", &kPB_EnvBumpSpans, kLoop<EnvFilter::kPoint>),
    PB_PlainBench<kPB_EnvTwoTexturePerspWord>("EnvBumpPersp", &kPB_EnvBumpPerspSpans, kLoop<EnvFilter::kPoint>),
    PB_PlainBench<kPB_EnvTwoTextureBilerpWord>("EnvBumpBilerp", &kPB_EnvBumpBilerpSpans, kLoop<EnvFilter::kQuarter>),
    PB_PlainBench<kPB_EnvTwoTextureBilerpPerspWord>("EnvBumpBilerpPersp", &kPB_EnvBumpBilerpPerspSpans,
                                                    kLoop<EnvFilter::kQuarter>),
};

// The comma expression gives the registration call a value, so that it runs while statics are
// initialized, after kBenches above.
const bool kRegistered = (PB_RegisterAgainstPlain<EnvDrawing>(kBenches), true);

}  // namespace
