/*
 * Checks what the texture and Gouraud scanners prepare before a span is drawn, together with the
 * multiply tables and the packed blend. The scanner tests set fields and a texture, then compare
 * the chosen span slots or the plane gradients with exact values. The table tests work on globals,
 * bm_32 and its siblings and the layout behind PB_Set16BitShifts, so state left by one test is
 * visible to the next. The expected 16-bit values therefore depend on the layout being put back
 * after a change.
 */
#include <gtest/gtest.h>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_flat_spans.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_texture.h"
#include "raster3d/pb_span_families.h"
#include "tests/raster3d/support/guarded_bucket.h"

TEST(TextureScanner, WithoutATextureBothSlotsHoldTheFlatSpan) {
    GuardedBucket target(8, 8, 32);
    GuardedBucket texture(8, 8, 32);
    CPB_ScannerTexture scanner;
    scanner.SetBucket(&target.Bucket());
    scanner.SetClipRect(nullptr);
    scanner.mDrawFlags = kPB_DrawColor;
    scanner.SetTexture(&texture.Bucket(), 0);
    scanner.UpdateScanner();  // fills the slots for the texture
    scanner.mTexture = nullptr;
    scanner.UpdateScanner();
    EXPECT_EQ(scanner.mAffineProc, TPB_FlatProc<CPB_ScanPixel32>::ScanColor);
    EXPECT_EQ(scanner.mPerspectiveProc, TPB_FlatProc<CPB_ScanPixel32>::ScanColor);
    const CPB_Point3d points[] = {{0, 0, 0.5f}, {8, 0, 0.5f}, {8, 8, 0.5f}, {0, 8, 0.5f}};
    const CPB_Point2d uvs[4] = {};
    const unsigned indices[] = {0, 1, 2, 3};
    scanner.mColor = 0x123456;
    // Both slots hold the same procedure, so the choice made from mPerspective must end at the
    // flat span either way.
    for (bool perspective : {false, true}) {
        scanner.mPerspective = perspective;
        scanner.ScanPlaneUV(points, uvs, indices, nullptr, 4);
        EXPECT_EQ(scanner.mScanProc, TPB_FlatProc<CPB_ScanPixel32>::ScanColor);
    }
}

TEST(TextureScanner, TexturesOfOtherDepthsDrawNothing) {
    GuardedBucket target(8, 8, 32);
    for (int depth : {16, 24}) {
        GuardedBucket texture(4, 4, depth);
        CPB_ScannerTexture plain;
        CPB_ScannerTextureRGB modulated;
        // The cast gives both elements one pointer type, which a braced list in a range-for needs.
        for (CPB_ScannerTextureRGB* s : {static_cast<CPB_ScannerTextureRGB*>(&plain), &modulated}) {
            s->SetBucket(&target.Bucket());
            s->SetTexture(&texture.Bucket(), 0);
            s->UpdateScanner();
            EXPECT_EQ(s->mAffineProc, LocalScanTwoEdgesNULL);
            EXPECT_EQ(s->mPerspectiveProc, LocalScanTwoEdgesNULL);
        }
    }
}

TEST(TextureScanner, TexturePlanesAreAffineOrOfCoordinatesTimesDepth) {
    GuardedBucket texture(256, 128, 32);
    CPB_ScannerTexture scanner;
    scanner.mTexScaleU = 2;
    scanner.SetTexture(&texture.Bucket(), 0);
    EXPECT_EQ(scanner.mTexMaskU, 255);
    EXPECT_EQ(scanner.mTexMaskV, 127);
    // The size counts in units of 256 texels, times the scale: 256 * 2 / 256 = 2, and 128 / 256 =
    // 0.5.
    EXPECT_FLOAT_EQ(scanner.mTexUnitsU, 2.0f);
    EXPECT_FLOAT_EQ(scanner.mTexUnitsV, 0.5f);
    const CPB_Point3d p[3] = {{0, 0, 1}, {10, 0, 0.5f}, {0, 10, 0.25f}};
    const CPB_Point2d same{0.5f, 0.5f};
    scanner.mPerspective = false;
    // Equal coordinates at all three vertices make an affine plane flat. In perspective the plane
    // runs through coordinate times depth, here 0.5, 0.25 and 0.125, so the same input has a
    // slope.
    scanner.ComputePlaneGradients(&p[0], &p[1], &p[2], &same, &same, &same);
    EXPECT_EQ(scanner.mDuDx, 0);
    EXPECT_EQ(scanner.mDvDy, 0);
    scanner.mPerspective = true;
    scanner.ComputePlaneGradients(&p[0], &p[1], &p[2], &same, &same, &same);
    EXPECT_NE(scanner.mDuDx, 0);
    EXPECT_NE(scanner.mDvDy, 0);
}

TEST(GouraudScanner, PackedColoursAreRemappedAndPlanesAnchorAtTheFirstVertex) {
    CPB_ScannerGouraud scanner;
    const CPB_Point3d p[3] = {{0.5f, 0.5f, 0}, {10.5f, 0.5f, 0}, {0.5f, 10.5f, 0}};
    scanner.ComputePlaneGradients(&p[0], &p[1], &p[2], 0x00FF0100u, 0x00FF0100u, 0x00FF0100u);
    // The bytes 0xFF, 0x01 and 0x00 become 254, 2 and 2 before the shift by 17, so 0 and 1 end up
    // equal.
    EXPECT_EQ(scanner.mR0, 254 << 17);
    EXPECT_EQ(scanner.mG0, 2 << 17);
    EXPECT_EQ(scanner.mB0, 2 << 17);
    EXPECT_EQ(scanner.mDrDx, 0);
    // Float colours: red from 0 to 1 over ten pixels.
    const CPB_Point3d c[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
    scanner.ComputePlaneGradients(&p[0], &p[1], &p[2], &c[0], &c[1], &c[2]);
    // A float channel of 1 is 256 << 17 = 33554432; spread over ten pixels and cut to an integer,
    // it steps by 3355443.
    EXPECT_EQ(scanner.mDrDx, int32_t(33554432.0f / 10));
    EXPECT_EQ(scanner.mDrDy, 0);
    EXPECT_EQ(scanner.mPlaneX, 1);
    // A power of two gives 32 minus its exponent, 32 - 8 for 256. Both 3, which is no power of
    // two, and 8192 give 32.
    EXPECT_EQ(ShiftDiff(256), 24);
    EXPECT_EQ(ShiftDiff(3), 32);
    EXPECT_EQ(ShiftDiff(8192), 32);
    scanner.SetBumpStrength(0.5f);
    // The three entries fit (i - 7) * 2 at strength 0.5, so entry 7 is the neutral one.
    EXPECT_EQ(scanner.mBumpOffsets[0], -14);
    EXPECT_EQ(scanner.mBumpOffsets[7], 0);
    EXPECT_EQ(scanner.mBumpOffsets[15], 16);
}

TEST(TextureScanner, AlphaBlend32MovesEachByteByItsWeight) {
    EXPECT_EQ(PB_AlphaBlend32(0x11223344, 0x55667788, 1, 2, 0, 0, 0x00FF00FF), 0x11223344u);
    EXPECT_EQ(PB_AlphaBlend32(0x11223344, 0x55667788, 1, 2, 256, 0, 0x00FF00FF), 0x55667788u);
    // Half weight cuts downwards: 255 * 128 / 256 = 127.5 becomes 0x7F in both bytes.
    EXPECT_EQ(PB_AlphaBlend32(0x000000FF, 0x0000FF00, 7, 9, 128, 0, 0x00FF00FF), 0x00007F7Fu);
    EXPECT_EQ(PB_AlphaBlend32(0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 128, 0x00FF00FF), 0x7F7F7F7Fu);
}

TEST(MultiplyTables, RowsDarkenBelowTheMiddleAndGuardsSaturate) {
    InitMultiplyTables(1);
    const int32_t* blue = bm_32;
    // Rows are 256 entries wide and row 16 is the identity; row 8 halves, so 100 becomes 50.
    EXPECT_EQ(blue[16 * 256 + 100], 100);
    EXPECT_EQ(blue[16 * 256 + 255], 255);
    EXPECT_EQ(blue[8 * 256 + 100], 50);
    // Indices outside the rows are readable too: those below give 0 and those above the full
    // level, so a sum that strays needs no clamp.
    EXPECT_EQ(blue[-1], 0);
    EXPECT_EQ(blue[-512], 0);
    EXPECT_EQ(blue[32 * 256 + 511], 255);
    EXPECT_EQ(rm_32[16 * 256 + 100], 100 << 16);
    EXPECT_EQ(rm_16[31 * 128 + 127], 31 << 10);
    EXPECT_EQ(rm_16[32 * 128 + 255], 31 << 10);
    int32_t* const before = bm_32;
    InitMultiplyTables(1);
    // A forced rebuild refills the same storage, so pointers taken earlier stay valid.
    EXPECT_EQ(bm_32, before);
}

TEST(MultiplyTables, SixteenBitTablesFollowTheLayoutAttachedLater) {
    InitMultiplyTables(0);
    PB_Set16BitShifts(5, 6, 5);
    // A layout set after the tables were built reaches them even without a forced rebuild.
    InitMultiplyTables(0);
    // Five-bit levels sit in the upper bits of the six-bit green field, hence the shift by 6 and
    // not 5.
    EXPECT_EQ(gm_16[31 * 128 + 127], 31 << 6);
    EXPECT_EQ(rm_16[16 * 128 + 31], 15 << 11);
    // The layout is global; resetting it and forcing a rebuild restores the 5-5-5 positions that
    // other tests expect.
    PB_Set16BitShifts(0, 0, 0);
    InitMultiplyTables(1);
    EXPECT_EQ(gm_16[31 * 128 + 127], 31 << 5);
}

TEST(MultiplyTables, ATableForAnotherColourIsBuiltOnlyWhenForced) {
    CPB_TextureMulTable table;
    table.InitMultiplyTables(1, 0xFFFFFFFF);
    EXPECT_EQ(table.mR8[16 * 256 + 100], 100 << 16);
    table.InitMultiplyTables(0, 0x00800000);
    EXPECT_EQ(table.mR8[16 * 256 + 100], 100 << 16);
    table.InitMultiplyTables(1, 0x00800000);
    // The 0x80 of red counts as 0x81: 129 * 100 / 256 is 50.39, and the fraction stays in the
    // lower bits, giving 0x326400.
    EXPECT_EQ(table.mR8[16 * 256 + 100], ((0x810000 * 100) >> 8) & ~0);
}
