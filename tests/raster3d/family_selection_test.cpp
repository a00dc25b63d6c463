/*
 * Checks which span procedure the raster code installs for a family of instances and a drawing
 * state. A small model built on two tables predicts a word for each state, and the first test
 * compares it with the word of the procedure that PB_SelectFamilySpan returns. The second test
 * compares procedure addresses across families, since words alone can't tell some of them apart.
 * The third goes through SetTexture and UpdateScanner, and expects the scanner to arrive at the
 * same procedures by itself.
 */
#include <gtest/gtest.h>

#include <climits>

#include "raster3d/pb_scanner_texture.h"
#include "raster3d/pb_span_families.h"
#include "tests/raster3d/support/guarded_bucket.h"

namespace {

// The families' instance tables: the base words for 32-bit and 16-bit destinations, and whether a translucent
// scanner without the dither request gets a blending set of its own.
struct Family {
    // Part of the family's identity: 0x11D00 stands under kPoint, kBilerp and kClampBilerp, so
    // only sampler and word together name one row.
    EPB_Sampler sampler;
    // In each row base16 is base32 + 0x80000080, as in 0x3 and 0x80000083. A new row must keep
    // both in step.
    uint32_t base32, base16;
    // With key 2, alpha 128 and no dither, the Gouraud row gives 0x3 + 0x20 = 0x23, while a row
    // with false here, such as 0x191F20, stays at its base word.
    bool blendSet;
} const kFamilies[] = {
    {EPB_Sampler::kPoint, 0x3, 0x80000083, true},            // Gouraud
    {EPB_Sampler::kTexel8, 0x191F20, 0x80191FA0, false},     // 8-bit coverage, affine
    {EPB_Sampler::kTexel8, 0x199F20, 0x80199FA0, false},     // and perspective
    {EPB_Sampler::kPoint, 0x11D00, 0x80011D80, true},        // point sampled
    {EPB_Sampler::kPoint, 0x19D00, 0x80019D80, true},        //
    {EPB_Sampler::kPoint, 0x211D20, 0x80211DA0, false},      // texel alpha
    {EPB_Sampler::kPoint, 0x219D20, 0x80219DA0, false},      //
    {EPB_Sampler::kBilerp, 0x11D00, 0x80011D80, true},       // bilinear
    {EPB_Sampler::kBilerp, 0x19D00, 0x80019D80, true},       //
    {EPB_Sampler::kClampBilerp, 0x11D00, 0x80011D80, true},  // bilinear, clamped
    {EPB_Sampler::kClampBilerp, 0x19D00, 0x80019D80, true},  //
    {EPB_Sampler::kPoint, 0x614021, 0x806140A1, false},      // environment through the alpha table
    {EPB_Sampler::kPoint, 0x614D21, 0x80614DA1, false},      // under a texture, affine
    {EPB_Sampler::kPoint, 0x61CD21, 0x8061CDA1, false},      // and perspective
    {EPB_Sampler::kBilerpA, 0x614D21, 0x80614DA1, false},    // the texture filtered
    {EPB_Sampler::kBilerpA, 0x61CD21, 0x8061CDA1, false},    //
    {EPB_Sampler::kPoint, 0x434D01, 0x80434D81, true},       // environment moved by a bump map
    {EPB_Sampler::kPoint, 0x43CD01, 0x8043CD81, true},       //
    {EPB_Sampler::kBilerp, 0x474D01, 0x80474D81, true},      // and filtered
    {EPB_Sampler::kBilerp, 0x47CD01, 0x8047CD81, true},      //
};

// The key table: what each runtime key adds to the base word in the screen-door, blending and plain sets.
struct Key {
    // The two depth bits trade places on the way from key to plain: key 6 adds 8 and key 10 adds
    // 4. The blend column is plain + 0x20 and the screenDoor column plain + 0x40.
    uint32_t key, screenDoor, blend, plain;
} const kKeys[] = {
    {2, 0x40, 0x20, 0},
    {6, 0x48, 0x28, 0x8},
    {10, 0x44, 0x24, 0x4},
    {14, 0x4C, 0x2C, 0xC},
};

/// The word the tables name for a scanner's state; 0 where nothing is drawn.
uint32_t ExpectedWord(const Family& f, int depth, uint32_t flags, bool hasZ, int32_t alpha) {
    if (depth != 16 && depth != 32)
        return 0;
    uint32_t r = flags;
    // Without a depth buffer the bits 4 and 8 are dropped before the lookup, so flags 14 end up at
    // key 2 and flags 12 at key 0, which draws nothing.
    if (!hasZ)
        r &= ~0xCu;
    // The unsigned cast folds both bounds into one test: -1 and INT_MIN become huge values and
    // count as opaque, just like 256.
    const bool translucent = (r & 0x2) && uint32_t(alpha) <= 255;
    // The dither bit only chooses between sets, so it is taken out of the key. Other bits stay in,
    // and a flag such as 0x20 therefore matches no key and yields 0.
    const uint32_t k = r & ~0x10u;
    // Depth-only words ignore family, alpha and destination depth, which is why they are answered
    // before the key table.
    if (k == 8)
        return 4;
    if (k == 12)
        return 12;
    for (const Key& key : kKeys)
        if (key.key == k) {
            const uint32_t base = depth == 16 ? f.base16 : f.base32;
            // Dither wins over blending. Flags 0x1E with alpha 128, a depth buffer and the 32-bit
            // Gouraud row give key 14 and 0x3 + 0x4C = 0x4F.
            if (translucent && (r & 0x10))
                return base + key.screenDoor;
            return base + (translucent && f.blendSet ? key.blend : key.plain);
        }
    return 0;
}

TEST(FamilySelection, EveryFactoryAnswersEveryStateWithTheInstanceOfItsTable) {
    GuardedBucket buckets[] = {{4, 4, 8}, {4, 4, 16}, {4, 4, 32}};
    CPB_ScannerTexture scanner;
    int drawn = 0;
    for (const Family& f : kFamilies)
        for (GuardedBucket& b : buckets)
            for (int depth : {b.Bucket().mDepth, 24}) {
                scanner.SetBucket(&b.Bucket());
                // Overwritten after SetBucket, so that depth 24 can be tried although none of the
                // buckets has it.
                scanner.mBucket.mDepth = depth;
                for (bool hasZ : {true, false})
                    for (uint32_t flags = 0; flags < 0x200; flags += flags < 32 ? 1 : 0x41)
                        for (int32_t alpha : {INT_MIN, -1, 0, 1, 128, 254, 255, 256, 257}) {
                            scanner.mZBuffer = hasZ ? b.ZBuffer() : nullptr;
                            scanner.mDrawFlags = flags;
                            scanner.mAlpha = alpha;
                            // The family is named by its 32-bit word even for a 16-bit
                            // destination; the scanner's own depth has to lead to base16.
                            const PB_SpanProc proc = PB_SelectFamilySpan(scanner, f.sampler, f.base32);
                            const uint32_t expected = ExpectedWord(f, depth, flags, hasZ, alpha);
                            SCOPED_TRACE(testing::Message()
                                         << std::hex << f.base32 << " depth " << std::dec << depth << " flags " << flags
                                         << " z " << hasZ << " alpha " << alpha);
                            if (expected == 0) {
                                EXPECT_EQ(proc, LocalScanTwoEdgesNULL);
                                continue;
                            }
                            EXPECT_EQ(PB_SpanWord(proc), expected);
                            ++drawn;
                        }
            }
    // Guards against a pass in which the model expected nothing anywhere.
    EXPECT_GT(drawn, 0);
}

TEST(FamilySelection, EachFamilyHoldsItsOwnInstancesAndSharesOnlyTheDepthOnlyOnes) {
    // Families of one word differ by sampler; what they hold for colour slots is theirs alone.
    for (const SPB_SpanFamily& a : PB_SpanFamilies())
        for (const SPB_SpanFamily& b : PB_SpanFamilies()) {
            // Pairs are visited in both orders, and a family is skipped only against itself, by
            // address.
            if (&a == &b)
                continue;
            for (int slot = 0; slot < kPB_ColorSlots; ++slot)
                for (const SPB_SpanTable* t : {a.table32, a.table16})
                    if (t->procs[slot]) {
                        for (int other = 0; other < kPB_ColorSlots; ++other) {
                            EXPECT_NE(t->procs[slot], b.table32->procs[other]);
                            EXPECT_NE(t->procs[slot], b.table16->procs[other]);
                        }
                    }
        }
}

TEST(FamilySelection, TheTextureScannerInstallsTheFamilyOfItsTextureAndSwitches) {
    GuardedBucket target(4, 4, 32);
    GuardedBucket texture32(4, 4, 32), texture8(4, 4, 8);
    struct Case {
        // The first row turns on each switch to show that an 8-bit texture overrides them; the
        // third shows that clamping without filtering changes nothing.
        const CPB_PixelBucket* texture;
        bool bilinear, clamp, texelAlpha;
        EPB_Sampler sampler;
        uint32_t affine, perspective;  // 0: draws nothing, as no family of that kind is built here
    } cases[] = {
        {&texture8.Bucket(), true, true, true, EPB_Sampler::kTexel8, 0x191F20, 0x199F20},
        {&texture32.Bucket(), false, false, false, EPB_Sampler::kPoint, 0x11D00, 0x19D00},
        {&texture32.Bucket(), false, true, false, EPB_Sampler::kPoint, 0x11D00, 0x19D00},
        {&texture32.Bucket(), false, false, true, EPB_Sampler::kPoint, 0x211D20, 0x219D20},
        {&texture32.Bucket(), true, false, false, EPB_Sampler::kBilerp, 0x11D00, 0x19D00},
        {&texture32.Bucket(), true, true, false, EPB_Sampler::kClampBilerp, 0x11D00, 0x19D00},
    };
    for (const Case& c : cases) {
        CPB_ScannerTexture scanner;
        scanner.SetBucket(&target.Bucket());
        scanner.mDrawFlags = 2;
        scanner.mBilinear = c.bilinear;
        scanner.mClamp = c.clamp;
        scanner.mTexelAlpha = c.texelAlpha;
        scanner.SetTexture(c.texture, 0);
        scanner.UpdateScanner();
        // Comparing addresses pins the sampler too, which the word comparison below can't do for
        // 0x11D00 or 0x19D00.
        EXPECT_EQ(scanner.mAffineProc, PB_SelectFamilySpan(scanner, c.sampler, c.affine));
        EXPECT_EQ(scanner.mPerspectiveProc, PB_SelectFamilySpan(scanner, c.sampler, c.perspective));
        // The plain base word is expected because the target is 32-bit and key 2 adds 0 to it in
        // the plain set.
        EXPECT_EQ(PB_SpanWord(scanner.mAffineProc), c.affine);
        EXPECT_EQ(PB_SpanWord(scanner.mPerspectiveProc), c.perspective);
        EXPECT_EQ(scanner.mScanProc, scanner.mPerspectiveProc);
    }
}

}  // namespace
