/*
 * Measures each span family against Literal, a single loop written out by hand whose features are
 * fixed at compile time by a template word and a sampler. A row of kBenches joins the two sides:
 * PB_PlainBench gets the family's spans and, through kLoop, the means to instantiate Literal.
 * RGBDrawing supplies the scanner state that is drawn from. Registration happens while kRegistered
 * is initialised, so kBenches has to stay above it in this file.
 */
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/raster3d/plain_drawing.h"
#include "bench/raster3d/plain_span_bench.h"
#include "bench/raster3d/plain_span_frame.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_texture.h"
#include "raster3d/pb_span_families.h"
#include "raster3d/pb_span_samplers.h"

// Every instance of the RGB texture families, and of the alpha-bilinear texture family, against the same span
// written out as one plain loop, with the instance's features as compile-time switches: what the template must
// keep up with.

namespace {

enum class Filter { kPoint, kBilerp, kClamp, kFine };

/// The column of a multiply table, clamped into its row.
inline uint32_t Column(int32_t c, int shift, int32_t last) {
    // The shift keeps the sign and the clamp comes before the cast, so a colour below zero gives
    // column 0 and not a huge index. With shift 17 and last 255, 300 << 17 gives 255.
    return static_cast<uint32_t>(std::clamp(c >> shift, 0, last));
}

/// The span of the template word W with the sampler F, as one loop.
template <Filter F, uint32_t W>
int Literal(CPB_Scanner* base, unsigned a, unsigned b, int first, int end) {
    constexpr bool k16 = W & kPB_EdgeDest16, kPersp = W & kPB_EdgePerspective, kRGB = W & kPB_EdgeModulate;
    // Texel alpha wins when the word has both bits, so a pixel has just one source of weight.
    constexpr bool kTexelAlpha = W & kPB_EdgeTexelAlpha, kBlend = (W & kPB_EdgeAlpha) && !kTexelAlpha;
    constexpr bool kDoor = W & kPB_EdgeAlphaDither, kTest = W & kPB_EdgeZTest, kWrite = W & kPB_EdgeZWrite;
    // Texel indices start at bit 17, so 0x10000 is half a texel.
    constexpr uint32_t kOffset = F == Filter::kPoint ? 0 : 0x10000;
    using Pixel = std::conditional_t<k16, uint16_t, uint32_t>;
    auto* s = static_cast<CPB_ScannerGouraud*>(base);
    if (end <= first)
        return end;
    const CPB_PixelBucket* tex = s->mTexture;
    // The masks serve as last indices into the texture, so each must be below its dimension: mask
    // 255 needs at least 256 texels. Without this test, at() could read past the rows.
    if (!tex || tex->mDepth != 32 || s->mTexMaskU >= tex->mWidth || s->mTexMaskV >= tex->mHeight)
        return LocalScanTwoEdgesNULL(base, a, b, first, end);
    const uint32_t* texels = reinterpret_cast<const uint32_t*>(tex->mRow0);
    // The stride is in bytes, while at() steps in texels of four bytes.
    const ptrdiff_t pitch = tex->mRowStride >> 2;
    const uint32_t mu = uint32_t(s->mTexMaskU), mv = uint32_t(s->mTexMaskV);
    const SPB_Layout16 layout = SPB_Layout16::Current();
    const uint32_t alpha = uint32_t(s->mAlpha);
    auto at = [&](uint32_t i, uint32_t j) { return texels[ptrdiff_t{int32_t(j)} * pitch + i]; };
    constexpr EPB_PlainCoords kCoords = kPB_PlainCoords<true, kPersp>;
    return PB_PlainSpans<Pixel, kCoords, kOffset>(
        *s, a, b, first, end, PB_PlainLineAsItIs, [&](const TPB_PlainPixel<Pixel>& p) {
            const auto [row, zRow, x, y, z, u, v, cr, cg, cb] = p;
            // Larger depths are nearer, and an equal depth still draws.
            if (kTest && zRow[x] > int32_t(z))
                return;
            const uint32_t d = gDitherMatrix[y & 3][x & 3];
            // Alpha 0 makes the bound 0, which every unsigned d reaches, so the whole span is
            // dropped.
            if (kDoor && d >= alpha << 12)
                return;
            // Depth is stored before the weight is known: a pixel that returns below for zero
            // weight has already written its depth, but one dropped above has not.
            if (kWrite)
                zRow[x] = int32_t(z);
            uint32_t t;
            if constexpr (F == Filter::kPoint) {
                // The mask wraps the index: with mask 255, texel 300 becomes 44.
                t = at((u >> 17) & mu, (v >> 17) & mv);
            } else if constexpr (F == Filter::kFine) {
                t = PB_PlainFineTexel(at, u, v, mu, mv);
            } else if constexpr (F == Filter::kBilerp) {
                t = PB_PlainQuarterTexel(at, u, v, mu, mv);
            } else {
                // Any bit above the mask means past the edge: with mask 255, index 300 becomes
                // 255.
                const uint32_t i = int32_t(u) < 0 ? 0 : (u >> 17) & ~mu ? mu : u >> 17;
                // Below zero and at the last texel the neighbour is the texel itself, so the
                // filter never reads outside the texture.
                const uint32_t i1 = int32_t(u) < 0 || i == mu ? i : i + 1;
                const uint32_t j = int32_t(v) < 0 ? 0 : (v >> 17) & ~mv ? mv : v >> 17;
                const uint32_t j1 = int32_t(v) < 0 || j == mv ? j : j + 1;
                // The two bits under the index are quarters of a texel: u at 5.75 texels gives i =
                // 5 and fraction 3.
                t = PB_QuarterFilter(at(i, j), at(i1, j), at(i, j1), at(i1, j1), (u >> 15) & 3, (v >> 15) & 3);
            }
            uint32_t weight = alpha;
            if constexpr (kTexelAlpha) {
                weight = (s->mAlphaTable[t >> 24] * alpha) >> 8;
                if (weight == 0)
                    return;
            } else if constexpr (kBlend) {
                if (alpha == 0)
                    return;
            }
            Pixel n;
            if constexpr (kRGB && !k16) {
                // The texel's top five bits choose a row of 256 and the colour its column: red
                // 0x80 with colour 40 reads entry 16 * 256 + 40 = 4136.
                n = uint32_t(bm_32[((t >> 11) & 0x1F00) + Column(int32_t(cr), 17, 255)]) << 16 |
                    uint32_t(bm_32[((t >> 3) & 0x1F00) + Column(int32_t(cg), 17, 255)]) << 8 |
                    uint32_t(bm_32[((t << 5) & 0x1F00) + Column(int32_t(cb), 17, 255)]);
            } else if constexpr (kRGB) {
                // Rows have 128 columns here, each four colour levels wide. Adding d before the
                // shift dithers the column: colour 41 is column 10.25, so a d of at least three
                // quarters of 1 << 19 moves it to 11.
                n = Pixel(rm_16[((t >> 12) & 0xF80) + Column(int32_t(cr + d), 19, 127)] |
                          gm_16[((t >> 4) & 0xF80) + Column(int32_t(cg + d), 19, 127)] |
                          bm_16[((t << 4) & 0xF80) + Column(int32_t(cb + d), 19, 127)]);
            } else if constexpr (k16) {
                n = layout.Pack((t >> 19) & 31, (t >> 11) & 31, (t >> 3) & 31);
            } else {
                n = t;
            }
            PB_PlainStore(row, x, y, n, kBlend || kTexelAlpha, weight, layout.rbMask);
        });
}

// The sampler is fixed here and the word is left as the lambda's own template parameter, so the
// word is chosen where the lambda is called.
template <Filter F>
constexpr auto kLoop = []<uint32_t W>() { return &Literal<F, W>; };

// The word and sampler of a row must describe the family beside them, or the two sides draw
// different pixels.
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

/// The plain drawing, with colour planes that stay in range.
struct RGBDrawing : TPB_PlainDrawing<CPB_ScannerTextureRGB> {
    RGBDrawing(int depth, PB_SpanProc proc, int32_t alpha) : TPB_PlainDrawing(depth, proc, alpha, 5) {
        // Colours have 17 fraction bits, so these steps are a half, a quarter and minus a half
        // level per pixel: 100 pixels on, 40, 128 and 200 have become 90, 153 and 150.
        scanner.mR0 = 40 << 17, scanner.mG0 = 128 << 17, scanner.mB0 = 200 << 17;
        scanner.mDrDx = 1 << 16, scanner.mDgDx = 1 << 15, scanner.mDbDx = -(1 << 16);
    }
};

const bool kRegistered = (PB_RegisterAgainstPlain<RGBDrawing>(kBenches), true);

}  // namespace
