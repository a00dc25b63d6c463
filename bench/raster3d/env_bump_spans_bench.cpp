#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "bench/raster3d/span_scene.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_env.h"
#include "raster3d/pb_span_env_bump_traits.h"
#include "raster3d/pb_span_families.h"

// Every instance of the environment families blended through the alpha table and of the bump-mapped ones against
// the same span written out as one loop, switched by its word and the filter: what the template must keep up with.

namespace {

enum class EnvFilter { kPoint, kFine, kQuarter };

uint32_t EnvMask(int32_t size) {
    return std::min<uint32_t>(256, std::bit_floor(uint32_t(size))) - 1;
}

/// The span of the template word W with the filter F, as one loop.
template <uint32_t W, EnvFilter F>
int LiteralEnvSpan(CPB_Scanner* base, unsigned a, unsigned b, int first, int end) {
    constexpr bool k16 = W & kPB_EdgeDest16, kTest = W & kPB_EdgeZTest, kWrite = W & kPB_EdgeZWrite;
    constexpr bool kDoor = W & kPB_EdgeAlphaDither, kTex = W & kPB_EdgeTexture, kPersp = W & kPB_EdgePerspective;
    constexpr bool kBump = W & kPB_EdgeBump, kTexelAlpha = W & kPB_EdgeTexelAlpha;
    constexpr bool kBlend = (W & kPB_EdgeAlpha) && !kTexelAlpha;
    constexpr uint32_t kOffset = F == EnvFilter::kPoint ? 0 : 0x10000;
    using Pixel = std::conditional_t<k16, uint16_t, uint32_t>;
    auto* s = static_cast<CPB_ScannerGouraud*>(base);
    if (end <= first)
        return end;
    const CPB_PixelBucket& m = s->mEnvBucket;
    const CPB_PixelBucket* t = s->mTexture;
    const CPB_PixelBucket* bm = s->mTexture2;
    if (!m.mValid || !m.mRow0 || m.mDepth != 32 || m.mWidth <= 0 || m.mHeight <= 0)
        return LocalScanTwoEdgesNULL(base, a, b, first, end);
    if (kTex && (!t || t->mDepth != 32 || s->mTexMaskU >= t->mWidth || s->mTexMaskV >= t->mHeight))
        return LocalScanTwoEdgesNULL(base, a, b, first, end);
    if (kBump && (!bm || bm->mDepth != 8 || !bm->mRow0))
        return LocalScanTwoEdgesNULL(base, a, b, first, end);
    const uint32_t* env = reinterpret_cast<const uint32_t*>(m.mRow0);
    const ptrdiff_t envPitch = m.mRowStride >> 2;
    const uint32_t emu = EnvMask(m.mWidth), emv = EnvMask(m.mHeight);
    const uint32_t k = uint32_t(25 - s->mEnvShift) & 31, k16d = std::max<uint32_t>(12, k);
    const uint32_t* texels = kTex ? reinterpret_cast<const uint32_t*>(t->mRow0) : nullptr;
    const ptrdiff_t pitch = kTex ? t->mRowStride >> 2 : 0;
    const uint32_t mu = uint32_t(s->mTexMaskU), mv = uint32_t(s->mTexMaskV);
    const uint8_t* bumps = kBump ? bm->mRow0 : nullptr;
    const ptrdiff_t bumpPitch = kBump ? bm->mRowStride : 0;
    const uint32_t bmu = kBump ? mu & uint32_t(bm->mWidth - 1) : 0, bmv = kBump ? mv & uint32_t(bm->mHeight - 1) : 0;
    const int shift = s->mMipLevel & 31;
    const uint32_t alpha = uint32_t(s->mAlpha);
    const uint32_t light[3] = {s->mEnvTint ? uint32_t(s->mEnvR) : 256, s->mEnvTint ? uint32_t(s->mEnvG) : 256,
                               s->mEnvTint ? uint32_t(s->mEnvB) : 256};
    const uint32_t flat[3] = {uint32_t(s->mEnvR >> 3), uint32_t(s->mEnvG >> 3), uint32_t(s->mEnvB >> 3)};
    const SPB_Layout16 layout = SPB_Layout16::Current();
    const int kk = PB_PerspectiveShift(s->mDzDx);
    auto at = [&](uint32_t i, uint32_t j) { return texels[ptrdiff_t{int32_t(j)} * pitch + i]; };
    auto bumpAt = [&](uint32_t i, uint32_t j) { return bumps[ptrdiff_t{int32_t(j & bmv)} * bumpPitch + (i & bmu)]; };
    auto level = [&](float product) {
        return uint32_t(int32_t(uint32_t(PB_PerspectiveFixed(product)) - kOffset) >> shift);
    };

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
        uint32_t eu = uint32_t(PB_PlaneAt(*s, s->mR0, s->mDrDx, s->mDrDy, x0, y));
        uint32_t ev = uint32_t(PB_PlaneAt(*s, s->mG0, s->mDgDx, s->mDgDy, x0, y));
        if (s->mDrDx == 0)
            eu &= ~0u << k;
        if (s->mDgDx == 0)
            ev &= ~0u << k;
        uint32_t u = 0, v = 0, du = 0, dv = 0;
        float w = 0, uw = 0, vw = 0, q = 0;
        const float nW = float(1 << kk) * s->mDzDxF, nU = float(1 << kk) * s->mDuDxF, nV = float(1 << kk) * s->mDvDxF;
        if constexpr (kPersp) {
            const float fx = float(x0 - s->mPlaneX), fy = float(y - s->mPlaneY);
            w = (fx * s->mDzDxF + s->mZ0F) + fy * s->mDzDyF;
            uw = (fx * s->mDuDxF + s->mU0F) + fy * s->mDuDyF;
            vw = (fx * s->mDvDxF + s->mV0F) + fy * s->mDvDyF;
            q = 1.0f / w;
            u = level(uw * q);
            v = level(vw * q);
            w += nW, uw += nU, vw += nV, q = 1.0f / w;
        } else if constexpr (kTex) {
            u = uint32_t(int32_t(uint32_t(PB_PlaneAt(*s, s->mU0, s->mDuDx, s->mDuDy, x0, y)) - kOffset) >> shift);
            v = uint32_t(int32_t(uint32_t(PB_PlaneAt(*s, s->mV0, s->mDvDx, s->mDvDy, x0, y)) - kOffset) >> shift);
            du = uint32_t(s->mDuDx >> shift);
            dv = uint32_t(s->mDvDx >> shift);
        }
        const int length = kPersp && s->mDzDx != 0 ? 1 << kk : x1 - x0;
        for (int x = x0; x < x1;) {
            if constexpr (kPersp) {
                du = uint32_t(int32_t(level(uw * q) - u) >> kk);
                dv = uint32_t(int32_t(level(vw * q) - v) >> kk);
            }
            const int e = x1 - x > length ? x + length : x1;
            if (kPersp && e < x1)
                w += nW, uw += nU, vw += nV, q = 1.0f / w;
            for (; x < e;
                 ++x, u += du, v += dv, z += uint32_t(s->mDzDx), eu += uint32_t(s->mDrDx), ev += uint32_t(s->mDgDx)) {
                if (kTest && zRow[x] > int32_t(z))
                    continue;
                const uint32_t dm = gDitherMatrix[y & 3][x & 3];
                if (kDoor && dm >= alpha << 12)
                    continue;
                if (kWrite)
                    zRow[x] = int32_t(z);
                uint32_t texel = 0, bu = 0, bv = 0;
                if constexpr (kTex) {
                    const uint32_t i = (u >> 17) & mu, j = (v >> 17) & mv;
                    const uint32_t i1 = i == mu ? 0 : i + 1, j1 = j == mv ? 0 : j + 1;
                    if constexpr (F == EnvFilter::kPoint) {
                        texel = at(i, j);
                    } else if constexpr (F == EnvFilter::kFine) {
                        const uint32_t fu = (u >> 9) & 0xFF, fv = (v >> 9) & 0xFF;
                        texel =
                            PB_Blend32(PB_Blend32(at(i, j), at(i1, j), fu), PB_Blend32(at(i, j1), at(i1, j1), fu), fv);
                    } else {
                        texel =
                            PB_QuarterFilter(at(i, j), at(i1, j), at(i, j1), at(i1, j1), (u >> 15) & 3, (v >> 15) & 3);
                    }
                    if constexpr (kBump && F == EnvFilter::kPoint) {
                        const uint32_t bt = bumpAt(i, j);
                        bu = uint8_t(s->mBumpOffsets[bt >> 4]);
                        bv = uint8_t(s->mBumpOffsets[bt & 15]);
                    } else if constexpr (kBump) {
                        const uint32_t bi = i == mu ? i : i + 1, bj = j == mv ? j : j + 1;
                        const int32_t b00 = bumpAt(i, j), b01 = bumpAt(bi, j), b10 = bumpAt(i, bj),
                                      b11 = bumpAt(bi, bj);
                        const int32_t fs = int32_t((u >> 9) & 255), ft = int32_t((v >> 9) & 255);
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
                    weight = (s->mAlphaTable[texel >> 24] * alpha) >> 8;
                    if (weight == 0)
                        continue;
                } else if constexpr (kBlend) {
                    weight = alpha;
                    if (weight == 0)
                        continue;
                }
                const uint32_t d = gEnvDitherMatrix[y & 3][x & 3] >> 3;
                const uint32_t et =
                    env[ptrdiff_t{int32_t((((ev + d) >> k) + bv) & emv)} * envPitch + ((((eu + d) >> k) + bu) & emu)];
                uint32_t lv[3];
                for (int c = 0; c < 3; ++c)
                    lv[c] = kTex ? (light[c] * ((texel >> (16 - 8 * c)) & 255)) >> 11 : flat[c];
                const uint32_t er = (et >> 16) & 255, eg = (et >> 8) & 255, eb = et & 255;
                Pixel n;
                if constexpr (k16) {
                    const uint32_t dd = dm >> k16d;
                    n = Pixel(rm_16[lv[0] * 128 + ((er + dd) >> 2)] | gm_16[lv[1] * 128 + ((eg + dd) >> 2)] |
                              bm_16[lv[2] * 128 + ((eb + dd) >> 2)]);
                } else {
                    n = uint32_t(bm_32[lv[0] * 256 + er]) << 16 | uint32_t(bm_32[lv[1] * 256 + eg]) << 8 |
                        uint32_t(bm_32[lv[2] * 256 + eb]);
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

using Slots = std::array<PB_SpanProc, kPB_ColorSlots>;

template <EnvFilter F, uint32_t kBase, int... kSlots>
constexpr Slots LiteralSlots(std::integer_sequence<int, kSlots...>) {
    return {{&LiteralEnvSpan<PB_SlotWord(kBase, kSlots), F>...}};
}
template <EnvFilter F, uint32_t kBase>
constexpr Slots LiteralSlots() {
    return LiteralSlots<F, kBase>(std::make_integer_sequence<int, kPB_ColorSlots>{});
}

struct Bench {
    const char* name;
    EPB_Sampler sampler;
    uint32_t word;
    Slots literal32, literal16;
};

template <EnvFilter F, uint32_t kBase>
Bench Family(const char* name, EPB_Sampler sampler) {
    return {name, sampler, kBase, LiteralSlots<F, kBase>(), LiteralSlots<F, kBase | kPB_EdgeAs16>()};
}

const Bench kBenches[] = {
    Family<EnvFilter::kPoint, kPB_EnvTexelAlphaWord>("env_texel_alpha", EPB_Sampler::kPoint),
    Family<EnvFilter::kPoint, kPB_EnvTexelAlphaTexWord>("env_texel_alpha_point", EPB_Sampler::kPoint),
    Family<EnvFilter::kPoint, kPB_EnvTexelAlphaPerspWord>("env_texel_alpha_point_persp", EPB_Sampler::kPoint),
    Family<EnvFilter::kFine, kPB_EnvTexelAlphaTexWord>("env_texel_alpha_bilerp", EPB_Sampler::kBilerpA),
    Family<EnvFilter::kFine, kPB_EnvTexelAlphaPerspWord>("env_texel_alpha_bilerp_persp", EPB_Sampler::kBilerpA),
    Family<EnvFilter::kPoint, kPB_EnvTwoTextureWord>("env_bump", EPB_Sampler::kPoint),
    Family<EnvFilter::kPoint, kPB_EnvTwoTexturePerspWord>("env_bump_persp", EPB_Sampler::kPoint),
    Family<EnvFilter::kQuarter, kPB_EnvTwoTextureBilerpWord>("env_bump_bilerp", EPB_Sampler::kBilerp),
    Family<EnvFilter::kQuarter, kPB_EnvTwoTextureBilerpPerspWord>("env_bump_bilerp_persp", EPB_Sampler::kBilerp),
};

/// The span scene with an environment map of random texels, a bump map of random bytes over the texture, and a
/// light colour; the environment coordinates ride in the red and green planes, 200 and 150 texels across.
struct EnvScene {
    std::vector<uint32_t> envTexels = std::vector<uint32_t>(256 * 256);
    std::vector<uint8_t> bumpTexels = std::vector<uint8_t>(SpanScene::kTexture * SpanScene::kTexture);
    CPB_PixelBucket envMap, bumpMap;
    SpanScene scene;

    EnvScene(int depth, int32_t alpha) : scene(depth, alpha) {
        std::mt19937 rng(29);
        for (uint32_t& t : envTexels)
            t = rng();
        for (uint8_t& t : bumpTexels)
            t = uint8_t(rng());
        PB_DescribeBucket(&envMap, reinterpret_cast<uint8_t*>(envTexels.data()), 256 * 4, 256, 256, 32, 32, 4, true, 0);
        PB_DescribeBucket(&bumpMap, bumpTexels.data(), SpanScene::kTexture, SpanScene::kTexture, SpanScene::kTexture, 8,
                          8, 1, true, 0);
        CPB_ScannerTexture& s = scene.Scanner();
        s.mEnvBucket = envMap;
        s.mEnvShift = 8;
        s.mTexture2 = &bumpMap;
        s.mEnvTint = true;
        s.mEnvR = 230, s.mEnvG = 160, s.mEnvB = 90;
        s.mEnvR16 = (s.mEnvR >> 3) << 8, s.mEnvG16 = (s.mEnvG >> 3) << 8, s.mEnvB16 = (s.mEnvB >> 3) << 8;
        s.mEnvR16Half = s.mEnvR16 >> 1, s.mEnvG16Half = s.mEnvG16 >> 1, s.mEnvB16Half = s.mEnvB16 >> 1;
        for (int n = 0; n < 16; ++n)
            s.mBumpOffsets[n] = int8_t(4 * (n - 7));
    }
};

void InstanceAgainstLiteral(benchmark::State& state, int depth, PB_SpanProc instance, PB_SpanProc literal,
                            int32_t alpha) {
    InitMultiplyTables(1);
    EnvScene a(depth, alpha), b(depth, alpha);
    a.scene.Draw(instance);
    b.scene.Draw(literal);
    if (!a.scene.SamePixels(b.scene)) {
        state.SkipWithError("the instance and its literal loop drew different pictures");
        return;
    }
    ReportRatioTakingTurns(
        state, [&] { return a.scene.TimedDraw(instance); }, [&] { return a.scene.TimedDraw(literal); });
}

const bool kRegistered = [] {
    for (const Bench& f : kBenches)
        for (const SPB_SpanFamily& r : PB_SpanFamilies()) {
            if (r.sampler != f.sampler || r.word != f.word)
                continue;
            for (int depth : {32, 16})
                for (int slot = 0; slot < kPB_ColorSlots; ++slot) {
                    const PB_SpanProc instance = (depth == 32 ? r.table32 : r.table16)->procs[slot];
                    if (!instance)
                        continue;
                    char name[96];
                    std::snprintf(name, sizeof name, "EnvBumpSpans/%s/%d/0x%X", f.name, depth,
                                  unsigned(PB_SpanWord(instance)));
                    const int32_t alpha = PB_SlotOpacity(slot) == EPB_Opacity::kOpaque ? 256 : 128;
                    benchmark::RegisterBenchmark(name, InstanceAgainstLiteral, depth, instance,
                                                 (depth == 32 ? f.literal32 : f.literal16)[slot], alpha)
                        ->Iterations(20)
                        ->Unit(benchmark::kMillisecond);
                }
        }
    return true;
}();

}  // namespace
