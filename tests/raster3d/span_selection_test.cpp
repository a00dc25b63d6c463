#include <gtest/gtest.h>

#include "raster3d/pb_flat_spans.h"
#include "raster3d/pb_span_families.h"
#include "tests/raster3d/support/guarded_bucket.h"

TEST(SpanSelection, SlotsCarryTheTemplateWordsOfTheirInstances) {
    // Depth bits are swapped against the runtime word: runtime 6 (test) is template 0x8.
    struct Case {
        uint32_t flags;
        int32_t alpha;
        uint32_t word;
    } cases[] = {
        {2, 256, 0x3},
        {6, 256, 0xB},
        {10, 256, 0x7},
        {14, 256, 0xF},
        {0x12, 128, 0x43},
        {0x1E, 128, 0x4F},
        {2, 255, 0x23},
        {14, 0, 0x2F},
        {8, 256, kPB_EdgeZWrite},
        {12, 256, kPB_EdgeZWrite | kPB_EdgeZTest},
    };
    for (const Case& c : cases) {
        const int slot = PB_SelectSlot(c.flags, true, c.alpha);
        ASSERT_NE(slot, kPB_NoSlot) << c.flags;
        EXPECT_EQ(PB_SlotWord(kPB_GouraudWord, slot), c.word) << c.flags << " " << c.alpha;
    }
    EXPECT_EQ(PB_SelectSlot(4, true, 256), kPB_NoSlot);
    EXPECT_EQ(PB_SelectSlot(0x42, true, 256), kPB_NoSlot);
    EXPECT_EQ(PB_SelectSlot(12, false, 256), kPB_NoSlot);
}

TEST(SpanSelection, FamiliesThatAlwaysBlendHaveTwoSets) {
    GuardedBucket target(4, 4, 32);
    CPB_Scanner scanner;
    scanner.SetBucket(&target.Bucket());
    scanner.mZBuffer = target.ZBuffer();
    // Flat tables stand in for a family's, to show which slot each state reaches.
    const SPB_SpanFamily families[] = {
        {EPB_Sampler::kPoint, kPB_Texel32Word, PB_FlatSpanTable(32), PB_FlatSpanTable(16)},
        {EPB_Sampler::kTexel8, kPB_Texel8Word, PB_FlatSpanTable(32), PB_FlatSpanTable(16)},
    };
    using P32 = TPB_FlatProc<CPB_ScanPixel32>;
    scanner.mDrawFlags = 14;
    scanner.mAlpha = 200;
    EXPECT_EQ(PB_SelectFamilySpan(scanner, EPB_Sampler::kPoint, kPB_Texel32Word, families), P32::ScanColorAndZAlpha);
    EXPECT_EQ(PB_SelectFamilySpan(scanner, EPB_Sampler::kTexel8, kPB_Texel8Word, families), P32::ScanColorAndZ);
    scanner.mDrawFlags = 14 | kPB_DrawDither;
    EXPECT_EQ(PB_SelectFamilySpan(scanner, EPB_Sampler::kTexel8, kPB_Texel8Word, families),
              P32::ScanColorAndZAlphaDither);
    // A family not in the list, and a destination of another depth, draw nothing.
    EXPECT_EQ(PB_SelectFamilySpan(scanner, EPB_Sampler::kBilerp, kPB_Texel32Word, families), LocalScanTwoEdgesNULL);
    GuardedBucket grey(4, 4, 8);
    scanner.SetBucket(&grey.Bucket());
    EXPECT_EQ(PB_SelectFamilySpan(scanner, EPB_Sampler::kPoint, kPB_Texel32Word, families), LocalScanTwoEdgesNULL);
}

TEST(SpanSelection, ADitherOfSixteenLevelsDrawsItsShareOfPixels) {
    // alpha a draws the positions whose entry (k + 0.5) 2^16 lies below a << 12; the odd entry from alpha 83 on.
    struct Case {
        int32_t alpha;
        int drawn;
    } cases[] = {{8, 0}, {9, 1}, {128, 8}, {249, 16}, {82, 4}, {83, 5}};
    for (const Case& c : cases) {
        int drawn = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                drawn += PB_ScreenDoorPasses(x, y, c.alpha);
        EXPECT_EQ(drawn, c.drawn) << c.alpha;
    }
}
