#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_env.h"
#include "raster3d/pb_span_env_bump_traits.h"
#include "raster3d/pb_span_families.h"
#include "tests/raster3d/support/guarded_bucket.h"
#include "tests/raster3d/support/span_fixture.h"

namespace {

/// Which environment spans a scanner draws with: blended by the alpha table, or moved by a bump map; each
/// point-sampled or filtered.
enum class Set { kAlpha, kAlphaBilerp, kBump, kBumpBilerp };

void Put32(GuardedBucket& b, int x, int y, uint32_t word) {
    std::memcpy(b.Bucket().PixelPtr(x, y), &word, 4);
}

/// An environment scanner over a guarded 8 x 4 target with depth, a map, a 4 x 4 texture and (for the bump sets)
/// a 4 x 4 bump map, drawing through the procedures that its update selects.
struct EnvDrawing {
    GuardedBucket target;
    GuardedBucket map;
    GuardedBucket texture{4, 4, 32};
    GuardedBucket bump{4, 4, 8};
    CPB_ScannerEnv s;
    uint8_t alphaTable[256];

    EnvDrawing(Set set, int depth, uint32_t flags = 14, int32_t alpha = 256, int mapW = 256, int mapH = 256)
        : target(8, 4, depth), map(mapW, mapH, 32) {
        for (int i = 0; i < 256; ++i)
            alphaTable[i] = uint8_t(255 - i);  // alpha 0 is opaque
        s.SetBucket(&target.Bucket());
        s.SetClipRect(nullptr);
        s.mZBuffer = target.ZBuffer();
        s.mDrawFlags = flags;
        s.mAlpha = alpha;
        s.mAlphaTable = alphaTable;
        s.mPerspective = false;
        s.mBilinear = set == Set::kAlphaBilerp || set == Set::kBumpBilerp;
        s.mTexelAlpha = set == Set::kAlpha || set == Set::kAlphaBilerp;
        s.SetEnvMap(&map.Bucket());
        s.SetTexture(&texture.Bucket(), 0);
        if (set == Set::kBump || set == Set::kBumpBilerp)
            s.SetTexture(&bump.Bucket(), 1);
        std::memset(s.mBumpOffsets, 0, sizeof s.mBumpOffsets);
        s.UpdateScanner();
    }
    /// Draws pixels x0 to x1 - 1 of line y at environment texel (column, row) and base coordinates (u, v), constant
    /// over the span, through the environment-only or the affine textured procedure.
    void Draw(bool textured, int32_t x0, int32_t x1, int32_t y, int32_t column, int32_t row, int32_t u = 0,
              int32_t v = 0) {
        s.mPlaneX = x0;
        s.mPlaneY = y;
        s.mR0 = column << (25 - s.mEnvShift);
        s.mG0 = row << (25 - s.mEnvShift);
        s.mU0 = u;
        s.mV0 = v;
        s.mZ0 = 0;
        s.mDrDx = s.mDgDx = s.mDrDy = s.mDgDy = s.mDuDx = s.mDvDx = s.mDuDy = s.mDvDy = s.mDzDx = s.mDzDy = 0;
        PB_SetSpanEdges(s, x0, x1);
        const PB_SpanProc proc = textured ? s.mAffineProc : s.mScanProc;
        EXPECT_EQ(proc(&s, 0, 1, y, y + 1), y + 1);
    }
};

/// Entry level x 256 + j of the 32-bit multiply table, and the 5-bit value of the 16-bit ones.
uint32_t Table32(uint32_t level, uint32_t j) {
    return j < 128 ? (level * j) >> 4 : std::min<uint32_t>(255, 2 * j + 8 * level - 256);
}

TEST(EnvBumpSpans, FixedValuesOfTheEnvironmentAndBumpFamilies) {
    // One pixel at (x, y): the environment texel the map holds at (column, row) (after any bump offset), the base
    // texel at (0, 0) of the texture, the bump texel at (0, 0), the colour and light, against the pixel before.
    struct Case {
        const char* what;
        Set set;
        int dest;  // 32, or a 16-bit layout as digits
        bool textured;
        uint32_t envTexel;
        int column, row;        // where the span looks before any bump offset
        int mapColumn, mapRow;  // where the texel lies
        uint32_t base, bumpTexel;
        bool lit;
        float light;
        int32_t alpha;
        uint32_t flags;
        int x, y;
        uint32_t old, expected;
    };
    // The scanner's own colour is (1.0, 0.5, 0.8): levels 31, 16 and 25.
    const uint32_t kFlat = Table32(31, 200) << 16 | Table32(16, 100) << 8 | Table32(25, 50);
    const Case cases[] = {
        {"environment only", Set::kAlpha, 32, false, 0xC86432, 9, 3, 9, 3, 0, 0, false, 0, 256, 2, 0, 0, 0, kFlat},
        {"an unlit white texel is level 31", Set::kAlpha, 32, true, 0x6414C8, 9, 3, 9, 3, 0xFFFFFF, 0, false, 0, 256, 2,
         0, 0, 0, 0xC126FF},
        {"a channel of 7 is level 0, which brightens 200 to 144", Set::kAlpha, 32, true, 0x6414C8, 9, 3, 9, 3, 0x070707,
         0, false, 0, 256, 2, 0, 0, 0, 0x000090},
        {"light 0 is level 0", Set::kAlpha, 32, true, 0x6414C8, 9, 3, 9, 3, 0xFFFFFF, 0, true, 0, 256, 2, 0, 0, 0,
         0x000090},
        {"a clear texel leaves the pixel", Set::kAlpha, 32, true, 0x6414C8, 9, 3, 9, 3, 0xFFFFFFFF, 0, false, 0, 256, 2,
         0, 0, 0x123456, 0x123456},
        {"filtered base on a texel centre", Set::kAlphaBilerp, 32, true, 0x6414C8, 9, 3, 9, 3, 0xFFFFFF, 0, false, 0,
         256, 2, 0, 0, 0, 0xC126FF},
        // 16-bit: channel 128 with no dither reproduces the level, at the layout's field tops.
        {"5-5-5", Set::kAlpha, 555, false, 0x808080, 1, 1, 1, 1, 0, 0, false, 0, 256, 2, 0, 0, 0, 0x7E19},
        {"5-6-5", Set::kAlpha, 565, false, 0x808080, 1, 1, 1, 1, 0, 0, false, 0, 256, 2, 0, 0, 0, 0xFC19},
        {"6-5-5", Set::kAlpha, 655, false, 0x808080, 1, 1, 1, 1, 0, 0, false, 0, 256, 2, 0, 0, 0, 0xFA19},
        {"5-5-6", Set::kAlpha, 556, false, 0x808080, 1, 1, 1, 1, 0, 0, false, 0, 256, 2, 0, 0, 0, 0xFC32},
        {"16-bit channel 255 saturates", Set::kBump, 555, true, 0xFFFFFF, 2, 2, 2, 2, 0x080808, 0, false, 0, 256, 2, 3,
         0, 0, 0x7FFF},
        // Bump texel 0x3a: the column moves by entry 3 (2 here) and the row by entry 10 (-1 here).
        {"bump 0x3a", Set::kBump, 32, true, 0x808080, 5, 5, 7, 4, 0xFFFFFF, 0x3A, false, 0, 256, 2, 0, 0, 0, 0xF8F8F8},
        {"bump back from column 0", Set::kBump, 32, true, 0x808080, 0, 5, 255, 5, 0xFFFFFF, 0xF7, false, 0, 256, 2, 0,
         0, 0, 0xF8F8F8},
        // Blended by the opacity alone: bytes halfway, the top byte towards 0.
        {"bump, half", Set::kBump, 32, true, 0x101010, 5, 5, 5, 5, 0xFF808080, 0x77, false, 0, 128, 2, 0, 0, 0xFF202020,
         0x7F181818},
        {"bump, 16-bit half", Set::kBump, 555, true, 0xFFFFFF, 5, 5, 5, 5, 0x808080, 0x77, false, 0, 128, 2, 0, 0,
         0x0000, 0x3DEF},
        // Filtered bump: low halves 15 and 0 a 256th across give 14, which moves the row by entry 14 (3 here).
        {"filtered bump", Set::kBumpBilerp, 32, true, 0x808080, 5, 5, 5, 8, 0xFFFFFF, 0x0F, false, 0, 256, 2, 0, 0, 0,
         0xF8F8F8},
    };
    for (const Case& k : cases) {
        const Layout layout(k.dest == 32 ? 555 : k.dest);
        EnvDrawing d(k.set, k.dest == 32 ? 32 : 16, k.flags, k.alpha);
        d.map.Fill(0);
        Put32(d.map, k.mapColumn, k.mapRow, k.envTexel);
        d.texture.Fill(k.base);
        d.bump.Fill(k.bumpTexel);
        d.s.mBumpOffsets[3] = 2;
        d.s.mBumpOffsets[10] = -1;
        d.s.mBumpOffsets[15] = -1;
        d.s.mBumpOffsets[14] = 3;
        if (k.set == Set::kBumpBilerp)  // b00 0x0F, its right neighbour 0x00
            for (int y = 0; y < 4; ++y)
                std::memset(d.bump.Bucket().PixelPtr(1, y), 0, 3);
        d.s.mEnvTint = k.lit;
        const CPB_Point3d light{k.light, k.light, k.light};
        if (k.lit)
            d.s.SetColor(&light);
        d.target.Fill(k.old);
        const int32_t half = k.set == Set::kAlphaBilerp || k.set == Set::kBumpBilerp ? 0x10000 : 0;
        d.Draw(k.textured, k.x, k.x + 1, k.y, k.column, k.row, half + (k.set == Set::kBumpBilerp ? 1 << 9 : 0), half);
        EXPECT_EQ(d.target.Pixel(k.x, k.y), k.expected) << k.what;
        EXPECT_TRUE(d.target.GuardsIntact()) << k.what;
    }
}

TEST(EnvBumpSpans, DepthIsWrittenWhereTheOpacityLeavesTheColour) {
    // Alpha table entry 0 at opacity 0, and the bump set at opacity 0: no colour, yet depth for every pixel.
    for (Set set : {Set::kAlpha, Set::kBump}) {
        EnvDrawing d(set, 32, 10, 0);
        d.map.Fill(0xFFFFFF);
        d.texture.Fill(0xFFFFFF);
        d.target.Fill(0x55);
        for (int y = 0; y < 4; ++y)
            d.Draw(set == Set::kBump, 0, 8, y, 0, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(d.target.Pixel(x, y), 0x55u);
                EXPECT_EQ(d.target.ZBuffer()[y * 8 + x], 0);
            }
    }
}

TEST(EnvBumpSpans, TheScreenDoorBlendsInTheAlphaSetAndNotInTheBumpSet) {
    // Opacity 128 under the screen door: half of every 4 x 4 block is drawn. Drawn pixels of the alpha set are
    // blended as well, by alpha table entry 0 times the opacity; those of the bump set are written as they are.
    for (Set set : {Set::kAlpha, Set::kBump}) {
        EnvDrawing d(set, 32, 0x12, 128);
        d.map.Fill(0x808080);
        d.texture.Fill(0x808080);  // level 16: the environment texel as it is
        d.target.Fill(0);
        const bool textured = set == Set::kBump;
        for (int y = 0; y < 4; ++y)
            d.Draw(textured, 0, 4, y, 0, 0);
        int drawn = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                if (const uint32_t p = d.target.Pixel(x, y)) {
                    ++drawn;
                    if (set == Set::kBump)
                        EXPECT_EQ(p, 0x808080u);
                    else
                        EXPECT_EQ(
                            p, PB_Blend32(0, Table32(31, 128) << 16 | 0x80 << 8 | Table32(25, 128), (255 * 128) >> 8));
                }
        EXPECT_EQ(drawn, 8);
    }
}

TEST(EnvBumpSpans, MapsOfAnySizeAreReadWithinThemselves) {
    // A map smaller than 256 is read within its own size: coordinate 1.0 of a 64 x 32 map is column 0 again. A
    // strip 16384 texels wide keeps the 16-bit colour dither inside its table row: black at level 0 under the
    // largest dither entry is 30 in every field.
    {
        EnvDrawing d(Set::kAlpha, 32, 2, 256, 64, 32);
        d.map.Fill(0);
        Put32(d.map, 0, 0, 0x808080);
        d.Draw(false, 0, 1, 0, 64, 32);
        EXPECT_EQ(d.target.Pixel(0, 0), (Table32(31, 128) << 16) | 0x8000u | Table32(25, 128));
        EXPECT_TRUE(d.map.GuardsIntact());
    }
    {
        EnvDrawing d(Set::kAlpha, 16, 2, 256, 16384, 1);
        const CPB_Point3d black{0, 0, 0};
        d.s.SetColor(&black);
        d.map.Fill(0);
        d.Draw(false, 2, 3, 1, 100, 0);  // gDitherMatrix[1][2] is the largest entry
        EXPECT_EQ(d.target.Pixel(2, 1), (30u << 10) | (30u << 5) | 30u);
        EXPECT_TRUE(d.target.GuardsIntact());
    }
}

TEST(EnvBumpSpans, ABumpMapSmallerThanTheTextureIsReadWithinItself) {
    // A 2 x 2 bump map under the 4 x 4 texture: base texel (3, 3) takes bump texel (1, 1), whose 0x3a moves the
    // lookup two columns right and one row up.
    EnvDrawing d(Set::kBump, 32);
    GuardedBucket small(2, 2, 8);
    small.Fill(0);
    const uint8_t bump = 0x3A;
    std::memcpy(small.Bucket().PixelPtr(1, 1), &bump, 1);
    d.s.mTexture2 = &small.Bucket();
    d.s.mBumpOffsets[3] = 2;
    d.s.mBumpOffsets[10] = -1;
    d.map.Fill(0);
    Put32(d.map, 7, 4, 0x808080);
    d.texture.Fill(0xFFFFFF);
    d.Draw(true, 0, 1, 0, 5, 5, 3 << 17, 3 << 17);
    EXPECT_EQ(d.target.Pixel(0, 0), 0xF8F8F8u);
    EXPECT_TRUE(small.GuardsIntact());
}

TEST(EnvBumpSpans, TheTapsOfASmallerBumpMapHoldAtItsLastColumn) {
    // Filtered, a sample almost a texel right of bump column 1, the last of a 2 x 2 map, mixes that column with
    // itself: its high nibble 15 moves the lookup two columns, where wrapping to column 0 (nibble 0) would not.
    EnvDrawing d(Set::kBumpBilerp, 32);
    GuardedBucket small(2, 2, 8);
    small.Fill(0xF0);
    for (int y = 0; y < 2; ++y)
        small.Bucket().PixelPtr(0, y)[0] = 0;
    d.s.mTexture2 = &small.Bucket();
    d.s.mBumpOffsets[15] = 2;
    d.map.Fill(0);
    Put32(d.map, 7, 5, 0x808080);
    d.texture.Fill(0xFFFFFF);
    // Half a texel on from column 1's centre and 255/256 of a texel more; on row 0's centre.
    d.Draw(true, 0, 1, 0, 5, 5, (1 << 17) + 0x10000 + (255 << 9), 0x10000);
    EXPECT_EQ(d.target.Pixel(0, 0), 0xF8F8F8u);
    EXPECT_TRUE(small.GuardsIntact());
}

TEST(EnvBumpSpans, MapsThatCannotBeReadDrawNothing) {
    // Selected with every map in place, then left without a bump map or handed one of 32 bits, an 8-bit texture or
    // an 8-bit environment map: nothing is drawn and nothing outside the buffers is read or written.
    GuardedBucket wide(4, 4, 32), grey(4, 4, 8), greyMap(256, 256, 8);
    enum class Change { kNoBump, kWideBump, kGreyTexture, kGreyMap };
    struct Case {
        const char* what;
        Set set;
        Change change;
        bool textured;
    } const cases[] = {
        {"no bump map", Set::kBump, Change::kNoBump, true},
        {"no bump map, filtered", Set::kBumpBilerp, Change::kNoBump, true},
        {"32-bit bump map", Set::kBump, Change::kWideBump, true},
        {"8-bit texture under bumps", Set::kBumpBilerp, Change::kGreyTexture, true},
        {"8-bit texture", Set::kAlpha, Change::kGreyTexture, true},
        {"8-bit filtered texture", Set::kAlphaBilerp, Change::kGreyTexture, true},
        {"8-bit map", Set::kAlpha, Change::kGreyMap, false},
        {"8-bit map under bumps", Set::kBump, Change::kGreyMap, true},
    };
    for (const Case& k : cases)
        for (int depth : {32, 16}) {
            EnvDrawing d(k.set, depth);
            d.map.Fill(0xFFFFFF);
            d.texture.Fill(0xFFFFFF);
            ASSERT_NE(d.s.mAffineProc, LocalScanTwoEdgesNULL) << k.what;
            switch (k.change) {
                case Change::kNoBump: d.s.mTexture2 = nullptr; break;
                case Change::kWideBump: d.s.mTexture2 = &wide.Bucket(); break;
                case Change::kGreyTexture: d.s.mTexture = &grey.Bucket(); break;
                case Change::kGreyMap: d.s.SetEnvMap(&greyMap.Bucket()); break;
            }
            d.target.Fill(0x1234);
            for (int y = 0; y < 4; ++y)
                d.Draw(k.textured, 0, 8, y, 0, 0);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(d.target.Pixel(x, y), 0x1234u) << k.what;
            EXPECT_TRUE(d.target.GuardsIntact()) << k.what;
        }
}

TEST(EnvBumpSpans, TheEnvironmentScannerInstallsTheFamilyOfItsMaps) {
    // A bump map picks the bump families (filtered ones when filtering), else alpha blending picks the alpha-table
    // families; the plain slot of the alpha set is the environment-only span whatever the filter.
    struct Case {
        Set set;
        uint32_t plain, affine, perspective;
    } const cases[] = {
        {Set::kAlpha, 0x614021, 0x614D21, 0x61CD21},
        {Set::kAlphaBilerp, 0x614021, 0x614D21, 0x61CD21},
        {Set::kBump, 0, 0x434D01, 0x43CD01},
        {Set::kBumpBilerp, 0, 0x474D01, 0x47CD01},
    };
    for (const Case& c : cases) {
        EnvDrawing d(c.set, 32, 2);
        if (c.plain) {
            EXPECT_EQ(PB_SpanWord(d.s.mScanProc), c.plain);
        }
        EXPECT_EQ(PB_SpanWord(d.s.mAffineProc), c.affine);
        EXPECT_EQ(PB_SpanWord(d.s.mPerspectiveProc), c.perspective);
        const bool bump = c.set == Set::kBump || c.set == Set::kBumpBilerp;
        const EPB_Sampler sampler = c.set == Set::kAlpha || c.set == Set::kBump ? EPB_Sampler::kPoint
                                    : bump                                      ? EPB_Sampler::kBilerp
                                                                                : EPB_Sampler::kBilerpA;
        EXPECT_EQ(d.s.mAffineProc, PB_SelectFamilySpan(d.s, sampler, c.affine));
    }
}

}  // namespace
