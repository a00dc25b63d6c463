/*
 * Checks the reference drawer itself against literal loops, for values in range. Each literal case
 * pairs a loop with a sampler and a base word; for the slots and for 32-bit and 16-bit
 * destinations the test builds the full word for the loop and the matching switches for the
 * reference, then compares the two in both row orders. A second pass does the same for the flat
 * loops, 8-bit destinations included.
 */
#include <gtest/gtest.h>

#include "base/util/sanitizers.h"
#include "media/support/pb_numeric.h"
#include "raster3d/pb_flat_spans.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_env.h"
#include "raster3d/pb_scanner_texture.h"
#include "tests/raster3d/support/guarded_bucket.h"
#include "tests/raster3d/support/span_instances.h"
#include "tests/raster3d/support/span_literal.h"

namespace {

// Loop, sampler and word must describe the same family: the loop draws from all three, while the
// switches for the reference are derived from sampler and word alone.
struct LiteralCase {
    const char* name;
    LiteralLoop loop;
    EPB_Sampler sampler;
    uint32_t word;  ///< the 32-bit base word
};

// One loop for each real difference; each runs over every slot, both destination depths and both row orders.
constexpr LiteralCase kLiteralCases[] = {
    {"Gouraud", LiteralLoop::kGouraud, EPB_Sampler::kPoint, kPB_GouraudWord},
    {"8-bit texel", LiteralLoop::kTexel8, EPB_Sampler::kTexel8, kPB_Texel8Word},
    {"8-bit texel, perspective", LiteralLoop::kTexel8, EPB_Sampler::kTexel8, kPB_Texel8PerspWord},
    {"point", LiteralLoop::kPoint, EPB_Sampler::kPoint, kPB_Texel32Word},
    {"point, perspective", LiteralLoop::kPoint, EPB_Sampler::kPoint, kPB_Texel32PerspWord},
    {"texel alpha", LiteralLoop::kTexelAlpha, EPB_Sampler::kPoint, kPB_TexelAlphaWord},
    {"bilinear", LiteralLoop::kBilerp, EPB_Sampler::kBilerp, kPB_Texel32PerspWord},
    {"clamped bilinear", LiteralLoop::kClampBilerp, EPB_Sampler::kClampBilerp, kPB_Texel32Word},
    {"multiply tables, point", LiteralLoop::kRGB, EPB_Sampler::kPoint, kPB_RGBTextureWord},
    {"multiply tables, bilinear", LiteralLoop::kRGB, EPB_Sampler::kBilerp, kPB_RGBTexturePerspWord},
    {"multiply tables, clamped", LiteralLoop::kRGB, EPB_Sampler::kClampBilerp, kPB_RGBTextureWord},
    {"multiply tables, texel alpha", LiteralLoop::kRGB, EPB_Sampler::kBilerpA, kPB_RGBTexelAlphaPerspWord},
    {"environment, map alpha", LiteralLoop::kEnvMapAlpha, EPB_Sampler::kPoint, kPB_EnvMapAlphaWord},
    {"environment, constant opacity", LiteralLoop::kEnvConstant, EPB_Sampler::kPoint, kPB_EnvSetWord},
    {"environment under a texture, map alpha", LiteralLoop::kEnvMapAlpha, EPB_Sampler::kPoint, kPB_EnvMapAlphaTexWord},
    {"environment under a perspective texture", LiteralLoop::kEnvConstant, EPB_Sampler::kPoint, kPB_EnvSetPerspWord},
    {"environment, alpha table", LiteralLoop::kEnvAlphaTable, EPB_Sampler::kPoint, kPB_EnvTexelAlphaWord},
    {"environment under a texture, alpha table", LiteralLoop::kEnvAlphaTable, EPB_Sampler::kPoint,
     kPB_EnvTexelAlphaTexWord},
    {"environment under a filtered texture, alpha table", LiteralLoop::kEnvAlphaTable, EPB_Sampler::kBilerpA,
     kPB_EnvTexelAlphaTexWord},
    {"environment under a filtered perspective texture, alpha table", LiteralLoop::kEnvAlphaTable,
     EPB_Sampler::kBilerpA, kPB_EnvTexelAlphaPerspWord},
    {"bump map", LiteralLoop::kEnvBump, EPB_Sampler::kPoint, kPB_EnvTwoTextureWord},
    {"bump map, perspective", LiteralLoop::kEnvBump, EPB_Sampler::kPoint, kPB_EnvTwoTexturePerspWord},
    {"bump map, bilinear", LiteralLoop::kEnvBump, EPB_Sampler::kBilerp, kPB_EnvTwoTextureBilerpWord},
    {"bump map, bilinear and perspective", LiteralLoop::kEnvBump, EPB_Sampler::kBilerp,
     kPB_EnvTwoTextureBilerpPerspWord},
};

/// Whether a loop's 16-bit pixels come from the multiply tables and the blend mask, and so follow any layout.
bool FollowsLayout(LiteralLoop loop) {
    // Loops for which this is false are compared in 5-5-5 only.
    return loop == LiteralLoop::kEnvMapAlpha || loop == LiteralLoop::kEnvConstant ||
           loop == LiteralLoop::kEnvAlphaTable || loop == LiteralLoop::kEnvBump;
}

#if PANELVIA_THREAD_SANITIZER || PANELVIA_ADDRESS_SANITIZER
// Each span is several times slower under the sanitizers, the thread sanitizer's most; fewer still reach every loop,
// slot, depth and row order.
constexpr int kSpansEach = 15;
#else
// Counts for one comparison; a literal case makes up to 2 depths * kPB_ColorSlots * 2 row orders
// of them.
constexpr int kSpansEach = 60;
#endif

}  // namespace

TEST(SpanReference, DrawsWhatTheLiteralLoopsDrawForValuesInRange) {
    BenchOptions options;
    // Both passes share these options, so the limit to values in range holds for the flat loops
    // too.
    options.inRange = true;
    options.spans = kSpansEach;
    for (const LiteralCase& c : kLiteralCases)
        for (int depth : {32, 16})
            for (int slot = 0; slot < kPB_ColorSlots; ++slot) {
                // A base word that already carries the alpha bit has no separate blend set to
                // compare, so its kBlend slots are passed over.
                const bool twoSets = (c.word & kPB_EdgeAlpha) != 0;
                if (twoSets && PB_SlotOpacity(slot) == EPB_Opacity::kBlend)
                    continue;
                // Only the loop's word carries kPB_EdgeAs16; FamilySwitches takes the plain base
                // word and is told the depth separately.
                const uint32_t word = PB_SlotWord(c.word | (depth == 16 ? uint32_t{kPB_EdgeAs16} : 0u), slot);
                SpanSwitches sw;
                ScannerKind kind;
                // ASSERT ends the whole test here, because sw and kind have no usable values to
                // compare with when the call fails.
                ASSERT_TRUE(FamilySwitches(c.sampler, c.word, slot, depth, &sw, &kind));
                const SpanDrawer literal = [&](CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
                    return LiteralSpan(c.loop, word, c.sampler, s, a, b, first, end);
                };
                // Each slot in another layout, where the loop follows it.
                options.layout = depth == 16 && FollowsLayout(c.loop) ? kLayouts16[slot % 4] : Layout16{5, 5, 5};
                for (bool topDown : {true, false}) {
                    options.topDown = topDown;
                    // Fixed seeds make a failure repeatable. The word holds the slot's bits and
                    // the 16-bit mark, so these vary the seed too, and the two row orders differ
                    // by one: word 0x43 gives 470 and 471.
                    options.seed = word * 7 + (topDown ? 1 : 2);
                    EXPECT_EQ(CompareWithReference(literal, sw, kind, options), "") << c.name;
                }
            }
    // The flat loops; the 8-bit blend of old weighed the wrong pixel, so only its opaque spans are the same.
    options.layout = {5, 5, 5};
    for (int depth : {32, 16, 8})
        for (int slot = 0; slot < kPB_ColorSlots; ++slot) {
            if (depth == 8 && PB_SlotOpacity(slot) == EPB_Opacity::kBlend)
                continue;
            // The flat word is the same for each depth; the reference learns the depth through
            // FlatSwitches.
            const uint32_t word = PB_SlotWord(kPB_EdgeColor, slot);
            const SpanDrawer literal = [&](CPB_Scanner* s, unsigned a, unsigned b, int first, int end) {
                return LiteralSpan(LiteralLoop::kFlat, word, EPB_Sampler::kPoint, s, a, b, first, end);
            };
            // Slot 3 at depth 16 gives seed 119, the same on every run.
            options.seed = 100 + unsigned(slot) + unsigned(depth);
            EXPECT_EQ(CompareWithReference(literal, FlatSwitches(slot, depth), ScannerKind::kFlat, options), "");
        }
}
