/*
 * Tests the rasterizer's memory accounting, its number tables and 16-bit pixel masks, and the
 * copying of offscreen images. The first two groups work on global state, so the tests detach or
 * reset what they set. The image test judges a blit by the number of target pixels that received
 * the source's fill value.
 */
#include <gtest/gtest.h>

#include "base/util/scope_guard.h"
#include "media/support/b_pix_map.h"
#include "media/support/pb_globals.h"
#include "media/support/pb_numeric.h"

TEST(RasterizerMemory, PurgesOnlyWhatExceedsTheBudget) {
    // Static because a lambda without captures can still write to it, and reset below in case the
    // test is repeated in one process.
    static unsigned long asked;
    asked = 0;
    CPB_GlobalsData globals{0, 1000, [](unsigned long bytes) { return (asked = bytes) == 0; }};
    CPB_Globals::Set_(&globals);
    // Declared after globals, so it runs first and no pointer to a dead local is left behind.
    const ScopeGuard detach([] { CPB_Globals::Set_(nullptr); });

    char** handle = PB_HandleAlloc(900, true);
    (*handle)[899] = 7;
    PB_PtrFree(PB_PtrAlloc(50, false));
    EXPECT_EQ(asked, 0u);
    // The total goes from 900 to 1100 against a budget of 1000, so 100 bytes are asked for. The
    // callback answers false, yet the block grows: the budget prompts a purge but does not refuse
    // memory.
    ASSERT_EQ(PB_HandleRealloc(handle, 1100, true), handle);
    EXPECT_EQ(asked, 100u);
    EXPECT_EQ((*handle)[899], 7);
    EXPECT_EQ((*handle)[1099], 0);
    // A failed resize leaves the old block and its size as they were.
    EXPECT_EQ(PB_HandleRealloc(handle, ~0ul, false), nullptr);
    EXPECT_EQ(PB_HandleGetSize(handle), 1100u);
    PB_HandleFree(handle);
    EXPECT_EQ(globals.mBytesAllocated, 0);
}

TEST(RasterizerNumbers, TablesAndMasks) {
    NV_BuildSqrtTable();
    NV_BuildInvSqrtTable();
    // The mask clears the low 13 bits, so the entry is 0x350000.
    EXPECT_EQ(NV_SqrtTab[0], 0x3504F3u & 0x7FE000);
    EXPECT_EQ(NV_SqrtTab[512], 0u);
    EXPECT_EQ(NV_InvSqrtTab[512], 0x7FE000u);

    const auto format = [] { return std::array{grmask16, ggmask16, gbmask16, grshift16, ggshift16, ghmask16}; };
    const auto initial = format();
    PB_Set16BitShifts(5, 6, 5);
    // Green's mask begins at bit 5 while its shift is 6, and ghmask16 clears bits 0, 6 and 11.
    EXPECT_EQ(format(), (std::array{0xF800, 0x07E0, 0x001F, 11, 6, ~0x0841}));
    // Zeros restore the initial format, which also leaves the globals unchanged for later tests.
    PB_Set16BitShifts(0, 0, 0);
    EXPECT_EQ(format(), initial);
}

TEST(Offscreen, BlitsSqueezeButEnlargeOnlyOnRequest) {
    CPB_Offscreen source(10, 10, 32);
    PB_FillMemory(source.Bucket().mBaseAddr, 9, 400);
    const auto covered = [](const auto& blit) {
        CPB_Offscreen target(20, 20, 32);
        EXPECT_TRUE(blit(&target));
        // Row 20 is one past the last, so its address ends the range. Four matching bytes make one
        // pixel.
        return std::count(target.Bucket().mBaseAddr, target.Bucket().PixelPtr(0, 20), 9) / 4;
    };
    const CPB_Rect tall{0, 0, 5, 30};
    const CPB_Point corner{20, 0};
    // The 5 by 30 rectangle squeezes the width from 10 to 5, but the height stays at 10. Once
    // scaling is set, the height is enlarged to 30 and cut off at the target's 20 rows.
    EXPECT_EQ(covered([&](auto* target) { return source.Blit(target, &tall); }), 5 * 10);
    // The image ends at x = 20 and is centred on y = 0, so the upper five of its ten rows fall
    // outside.
    EXPECT_EQ(covered([&](auto* target) { return source.BlitAtPoint(target, &corner, CPB_Rect::kRight); }), 10 * 5);
    source.SetBlitType(CPB_Offscreen::kBlitScaled);
    EXPECT_EQ(covered([&](auto* target) { return source.Blit(target, &tall); }), 5 * 20);

    BPixMap map;
    map.IPixMap(640, 480, false, 32);
    EXPECT_EQ(map.RowBytes(), 2560);
    // A refused size also gives up the pixels the map had.
    EXPECT_EQ(map.ChangeSize(-1, 5), -1);
    EXPECT_EQ(map.Bits(), nullptr);
}
