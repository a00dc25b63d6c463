#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "raster3d/pb_multiply_tables.h"
#include "raster3d/pb_scanner_env.h"
#include "raster3d/pb_span_families.h"
#include "tests/raster3d/support/guarded_bucket.h"
#include "tests/raster3d/support/span_fixture.h"
#include "tests/raster3d/support/wild_polygons.h"

namespace {

// An environment scanner over an 8 x 4 target with depth, a map of 256 x 256 and a 4 x 4 texture, looking at one
// map texel and one texel of the texture.
struct EnvRig {
    GuardedBucket target, map, texture;
    CPB_ScannerEnv s;

    explicit EnvRig(int depth, int mapWidth = 256, int mapHeight = 256, int textureDepth = 32)
        : target(8, 4, depth), map(mapWidth, mapHeight, 32), texture(4, 4, textureDepth) {
        InitMultiplyTables(1);
        s.SetBucket(&target.Bucket());
        s.SetClipRect(nullptr);
        s.mZBuffer = target.ZBuffer();
        s.SetEnvMap(&map.Bucket());
        s.SetTexture(&texture.Bucket(), 0);
        s.mDrawFlags = kPB_DrawColor;
    }
    static void Put(GuardedBucket& b, int x, int y, uint32_t word) { std::memcpy(b.Bucket().PixelPtr(x, y), &word, 4); }
    /// Every pixel reads map texel (column, row), whatever its dither.
    void LookAt(int column, int row) {
        const int s25 = 25 - s.mEnvShift;
        s.mR0 = column << s25;
        s.mG0 = row << s25;
        s.mDrDx = s.mDrDy = s.mDgDx = s.mDgDy = 0;
    }
    /// Draws pixels x0 .. x1 - 1 of lines 0 .. lines - 1 with the instance that the family gives for the state.
    PB_SpanProc Draw(EPB_Sampler sampler, uint32_t word, int x0 = 0, int x1 = 1, int lines = 1) {
        const PB_SpanProc proc = PB_SelectFamilySpan(s, sampler, word);
        PB_SetSpanEdges(s, x0, x1);
        proc(&s, 0, 1, 0, lines);
        return proc;
    }
    void Light(float r, float g, float b, bool tint) {
        const CPB_Point3d c{r, g, b};
        s.SetColor(&c);
        s.mEnvTint = tint;
    }
};

// The fixed values: one pixel, colour only, from one map texel and one texel of the texture.
struct ValueCase {
    const char* name;
    EPB_Sampler sampler;
    uint32_t word;
    float light;  ///< all three channels; below 0 for no light asked for
    uint32_t env, texel;
    int32_t alpha;
    uint32_t old, expected;
};

const ValueCase kValues[] = {
    // The map alone: rows are light >> 3 whether or not the light is asked for.
    {"light 128 lights 100, 160, 200 to 100, 192, 255", EPB_Sampler::kPoint, kPB_EnvSetWord, 0.5f, 0x0064A0C8, 0, 256,
     0, 0x0064C0FF},
    {"light 0 darkens the low half and lets 200 through as 144", EPB_Sampler::kPoint, kPB_EnvSetWord, 0.0f, 0x0064C87F,
     0, 256, 0, 0x00009000},
    {"the filtered scanner's map alone is the point one's", EPB_Sampler::kBilerp, kPB_EnvSetWord, 0.5f, 0x0064A0C8, 0,
     256, 0, 0x0064C0FF},
    // The map under a white texel, unlit (L = 256, row 31).
    {"white texel under 0, 127, 128", EPB_Sampler::kPoint, kPB_EnvSetTexWord, -1, 0x00007F80, 0xFFFFFFFF, 256, 0,
     0x0000F6F8},
    {"white texel under 200, 255, 0", EPB_Sampler::kPoint, kPB_EnvSetTexWord, -1, 0x00C8FF00, 0xFFFFFFFF, 256, 0,
     0x00FFFF00},
    {"black light still lets the bright half through", EPB_Sampler::kPoint, kPB_EnvSetTexWord, 0.0f, 0x0064C8FF,
     0xFFFFFFFF, 256, 0, 0x000090FE},
    {"perspective: the same texel", EPB_Sampler::kPoint, kPB_EnvSetPerspWord, -1, 0x00007F80, 0xFFFFFFFF, 256, 0,
     0x0000F6F8},
    {"texel alpha takes no part", EPB_Sampler::kPoint, kPB_EnvSetTexWord, -1, 0x00007F80, 0x00FFFFFF, 256, 0,
     0x0000F6F8},
    {"middle column rounds the texel down to 8", EPB_Sampler::kPoint, kPB_EnvSetTexWord, -1, 0x00808080, 0x00FF8040,
     256, 0, 0x00F88040},
    {"fine filter at a texel centre reads that texel alone", EPB_Sampler::kBilerpA, kPB_EnvMapAlphaTexWord, -1,
     0x00808080, 0x00FF8040, 256, 0, 0x00F88040},
    {"quarter filter of white is 252: light 130 takes row 15", EPB_Sampler::kBilerp, kPB_EnvSetTexWord, 130 / 256.0f,
     0x00808080, 0xFFFFFFFF, 256, 0, 0x00787878},
    {"point twin of white takes row 16", EPB_Sampler::kPoint, kPB_EnvSetTexWord, 130 / 256.0f, 0x00808080, 0xFFFFFFFF,
     256, 0, 0x00808080},
    // Map alpha, with the inverted alpha table: alpha byte 0 is full coverage.
    {"full coverage at opacity 256 is opaque and clears the top byte", EPB_Sampler::kPoint, kPB_EnvMapAlphaWord, 0.5f,
     0x00646464, 0, 256, 0xFF000000, 0x00646464},
    {"table 254 blends by 254", EPB_Sampler::kPoint, kPB_EnvMapAlphaWord, 0.5f, 0x01646464, 0, 256, 0, 0x00636363},
    {"coverage 128 halves, the top byte too", EPB_Sampler::kPoint, kPB_EnvMapAlphaWord, 0.5f, 0x7F646464, 0, 256,
     0xFF000000, 0x7F323232},
    {"opacity 1 leaves the pixel", EPB_Sampler::kPoint, kPB_EnvMapAlphaWord, 0.5f, 0x00646464, 0, 1, 0x12345678,
     0x12345678},
    {"alpha byte 255 is no coverage", EPB_Sampler::kPoint, kPB_EnvMapAlphaWord, 0.5f, 0xFF646464, 0, 256, 0x12345678,
     0x12345678},
    {"map alpha under a texture", EPB_Sampler::kPoint, kPB_EnvMapAlphaTexWord, -1, 0x7F808080, 0x00FF8040, 256, 0,
     0x007C4020},
    {"map alpha, perspective, fine filter", EPB_Sampler::kBilerpA, kPB_EnvMapAlphaPerspWord, -1, 0x7F808080, 0x00FF8040,
     256, 0, 0x007C4020},
    // Constant opacity.
    {"opacity 128 blends by 128", EPB_Sampler::kPoint, kPB_EnvSetWord, 0.5f, 0x00646464, 0, 128, 0xFF000000,
     0x7F323232},
    {"opacity 255 blends into an opaque write", EPB_Sampler::kPoint, kPB_EnvSetWord, 0.5f, 0x00646464, 0, 255,
     0xFF000000, 0x00646464},
    {"opacity 0 leaves the pixel", EPB_Sampler::kPoint, kPB_EnvSetWord, 0.5f, 0x00646464, 0, 0, 0x12345678, 0x12345678},
    {"the map's alpha takes no part at constant opacity", EPB_Sampler::kPoint, kPB_EnvSetWord, 0.5f, 0xFF646464, 0, 256,
     0, 0x00646464},
};

TEST(EnvSpans, FixedValuesHold) {
    for (const ValueCase& c : kValues) {
        EnvRig rig(32);
        rig.Light(std::max(c.light, 0.0f), std::max(c.light, 0.0f), std::max(c.light, 0.0f), c.light >= 0);
        rig.texture.Fill(c.texel);
        // The texture's planes at texel (1, 1)'s centre, affine and perspective alike.
        rig.s.mU0 = rig.s.mV0 = 0x30000;
        rig.s.mZ0F = 1.0f;
        rig.s.mU0F = rig.s.mV0F = 0x30000 / 33554432.0f;
        rig.Put(rig.map, 9, 7, c.env);
        rig.LookAt(9, 7);
        rig.s.mAlpha = c.alpha;
        rig.target.Fill(c.old);
        const PB_SpanProc proc = rig.Draw(c.sampler, c.word);
        ASSERT_NE(proc, LocalScanTwoEdgesNULL) << c.name;
        EXPECT_EQ(rig.target.Pixel(0, 0), c.expected) << c.name << std::hex << " got " << rig.target.Pixel(0, 0);
        EXPECT_EQ(rig.target.Pixel(1, 0), c.old) << c.name;
        EXPECT_TRUE(rig.target.GuardsIntact()) << c.name;
    }
}

TEST(EnvSpans, SixteenBitColoursDitherPerCell) {
    // Under a white unlit texel: environment 128 gives 31 in every cell, 127 gives 30 where the dither is 0 (cells
    // (0, 0) and (3, 2)), 0 gives 0. The blue field of 5-5-5 is the low five bits.
    struct {
        uint32_t env;
        uint32_t (*expected)(int x, int y);
    } const cases[] = {
        {0x80, [](int, int) { return 31u; }},
        {0x7F, [](int x, int y) { return (x == 0 && y == 0) || (x == 3 && y == 2) ? 30u : 31u; }},
        {0x00, [](int, int) { return 0u; }},
    };
    for (const auto& c : cases) {
        EnvRig rig(16);
        rig.Light(0, 0, 0, false);
        rig.texture.Fill(0xFFFFFFFF);
        rig.Put(rig.map, 3, 3, c.env);
        rig.LookAt(3, 3);
        rig.Draw(EPB_Sampler::kPoint, kPB_EnvSetTexWord, 0, 4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(rig.target.Pixel(x, y) & 31, c.expected(x, y)) << c.env << " at " << x << ", " << y;
        EXPECT_TRUE(rig.target.GuardsIntact());
    }
}

TEST(EnvSpans, ScreenDoorDrawsItsShareOfEachBlockAndWritesDepthOnlyThere) {
    struct {
        uint32_t word;
        int32_t alpha;
        int drawn;
    } const cases[] = {
        {kPB_EnvSetWord, 8, 0},      {kPB_EnvSetWord, 9, 1},         {kPB_EnvSetWord, 128, 8},
        {kPB_EnvSetWord, 248, 15},   {kPB_EnvSetWord, 249, 16},      {kPB_EnvMapAlphaWord, 128, 8},
        {kPB_EnvSetTexWord, 128, 8}, {kPB_EnvMapAlphaTexWord, 9, 1},
    };
    for (const auto& c : cases) {
        EnvRig rig(32);
        rig.Light(0.5f, 0.5f, 0.5f, false);
        rig.texture.Fill(0xFFFFFFFF);
        rig.Put(rig.map, 0, 0, 0x00646464);
        rig.LookAt(0, 0);
        rig.s.mAlpha = c.alpha;
        rig.s.mDrawFlags = kPB_DrawColor | kPB_DrawZWrite | kPB_DrawDither;
        rig.Draw(EPB_Sampler::kPoint, c.word, 0, 4, 4);
        int drawn = 0, depths = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                drawn += rig.target.Pixel(x, y) != 0;
                depths += rig.target.ZBuffer()[y * 8 + x] != int32_t(0x80808080);
            }
        EXPECT_EQ(drawn, c.drawn) << std::hex << c.word << std::dec << " at " << c.alpha;
        EXPECT_EQ(depths, c.drawn);
    }
}

TEST(EnvSpans, TheFrameSnapsStillCoordinatesAndWritesDepthUnderNoCoverage) {
    // u stays just short of column 6 along the line: with no x step it is cut to column 5 before the dither.
    EnvRig rig(32);
    rig.Light(0.5f, 0.5f, 0.5f, false);
    for (int row = 0; row < 8; ++row) {
        rig.Put(rig.map, 5, row, 0x00646464);
        rig.Put(rig.map, 6, row, 0x00C8C8C8);
    }
    rig.LookAt(5, 0);
    rig.s.mR0 += 0x1FFFF;
    rig.s.mDgDx = 1 << 17;
    rig.Draw(EPB_Sampler::kPoint, kPB_EnvSetWord, 0, 8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(rig.target.Pixel(x, y), 0x00646464u) << x << ", " << y;

    // No coverage keeps the colour, yet depth is written before that is known.
    EnvRig bare(32);
    bare.Put(bare.map, 0, 0, 0xFF646464);
    bare.LookAt(0, 0);
    bare.s.mDrawFlags = kPB_DrawColor | kPB_DrawZTest | kPB_DrawZWrite;
    bare.s.mZ0 = 77;
    bare.Draw(EPB_Sampler::kPoint, kPB_EnvMapAlphaWord, 0, 3, 1);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(bare.target.Pixel(x, 0), 0u);
        EXPECT_EQ(bare.target.ZBuffer()[x], 77);
    }
}

TEST(EnvSpans, MapsOfAnySizeAreReadInsideThemselves) {
    // A 4 x 4 map is read modulo 4: coordinate 1.0 is column 4, which is column 0.
    EnvRig small(32, 4, 4);
    small.Light(0.5f, 0.5f, 0.5f, false);
    small.Put(small.map, 0, 1, 0x00646464);
    small.Put(small.map, 3, 1, 0x00C8C8C8);
    small.s.mR0 = 1 << 25;
    small.s.mG0 = 1 << (25 - 2);
    small.s.mDrDx = small.s.mDrDy = small.s.mDgDx = small.s.mDgDy = 0;
    small.Draw(EPB_Sampler::kPoint, kPB_EnvSetWord, 0, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(small.target.Pixel(x, y), 0x00646464u);

    // A map 16384 wide dithers its 16-bit colour as one of 8192 does, so that no column leaves its row: light
    // 128 (row 16) over channel 0 at cell (0, 0), whose entry gives 8, is column 2 and level 1 in every field.
    for (int width : {8192, 16384}) {
        EnvRig wide(16, width, 1);
        wide.Light(0.5f, 0.5f, 0.5f, false);
        wide.LookAt(0, 0);
        wide.Draw(EPB_Sampler::kPoint, kPB_EnvSetWord, 0, 1, 1);
        EXPECT_EQ(wide.target.Pixel(0, 0), 0x0421u) << width;
        EXPECT_TRUE(wide.target.GuardsIntact());
    }
}

// The sets' instance tables: base words for 32-bit and 16-bit destinations, and whether a translucent scanner
// without the stipple request has a blending set (the map-alpha sets always blend by the map).
struct Set {
    EPB_Sampler sampler;
    uint32_t base32, base16;
    bool blendSet;
} const kSets[] = {
    {EPB_Sampler::kPoint, 0x00414001, 0x80414081, true},  {EPB_Sampler::kBilerp, 0x00414001, 0x80414081, true},
    {EPB_Sampler::kPoint, 0x00414D01, 0x80414D81, true},  {EPB_Sampler::kBilerp, 0x00414D01, 0x80414D81, true},
    {EPB_Sampler::kPoint, 0x0041CD01, 0x8041CD81, true},  {EPB_Sampler::kBilerp, 0x0041CD01, 0x8041CD81, true},
    {EPB_Sampler::kPoint, 0x01414021, 0x814140A1, false}, {EPB_Sampler::kBilerpA, 0x01414021, 0x814140A1, false},
    {EPB_Sampler::kPoint, 0x01414D21, 0x81414DA1, false}, {EPB_Sampler::kBilerpA, 0x01414D21, 0x81414DA1, false},
    {EPB_Sampler::kPoint, 0x0141CD21, 0x8141CDA1, false}, {EPB_Sampler::kBilerpA, 0x0141CD21, 0x8141CDA1, false},
};

/// The word that the factories' key table gives; 0 for LocalScanTwoEdgesNULL.
uint32_t ExpectedWord(const Set& set, int depth, uint32_t flags, bool hasZ, int32_t opacity) {
    if (depth != 16 && depth != 32)
        return 0;
    const uint32_t k = hasZ ? flags : flags & ~0xCu;
    const uint32_t key = k & ~0x10u;
    if (key == 0x08)
        return 4;
    if (key == 0x0C)
        return 12;
    if (key != 0x02 && key != 0x06 && key != 0x0A && key != 0x0E)
        return 0;
    const uint32_t depthBits = (key & 0x4 ? 0x8u : 0u) | (key & 0x8 ? 0x4u : 0u);
    const bool translucent = (k & 0x2) && uint32_t(opacity) <= 255;
    uint32_t word = (depth == 16 ? set.base16 : set.base32) | depthBits;
    if (translucent && (k & 0x10))
        word |= 0x40;
    else if (translucent && set.blendSet)
        word |= 0x20;
    return word;
}

TEST(EnvSpans, EveryFactoryAnswersEveryStateWithTheInstanceOfItsTable) {
    EnvRig rig(32);
    for (const Set& set : kSets)
        for (int depth : {32, 16, 24, 8}) {
            GuardedBucket target(4, 4, depth);
            rig.s.SetBucket(&target.Bucket());
            std::vector<uint32_t> reached;
            for (bool hasZ : {true, false})
                for (uint32_t flags = 0; flags < 0x100; flags += flags < 0x40 ? 1 : 0x21)
                    for (int32_t opacity : {INT_MIN, -1, 0, 1, 128, 254, 255, 256, 257}) {
                        rig.s.mZBuffer = hasZ ? target.ZBuffer() : nullptr;
                        rig.s.mDrawFlags = flags;
                        rig.s.mAlpha = opacity;
                        const PB_SpanProc proc = PB_SelectFamilySpan(rig.s, set.sampler, set.base32);
                        const uint32_t expected = ExpectedWord(set, depth, flags, hasZ, opacity);
                        ASSERT_EQ(PB_SpanWord(proc), expected) << std::hex << set.base32 << std::dec << " depth "
                                                               << depth << " flags " << flags << " at " << opacity;
                        if (!expected)
                            ASSERT_EQ(proc, LocalScanTwoEdgesNULL);
                        else if (expected > 12 && std::find(reached.begin(), reached.end(), expected) == reached.end())
                            reached.push_back(expected);
                    }
            EXPECT_EQ(reached.size(), depth == 16 || depth == 32 ? (set.blendSet ? 12u : 8u) : 0u);
        }
}

TEST(EnvSpans, TheMapAloneIsOneSetForEverySampler) {
    // Nothing of the map alone reads a texture, so the filtered scanners draw it with the point instances, and
    // the textured sets of each sampler are their own.
    EnvRig rig(32);
    rig.s.mAlpha = 100;
    for (uint32_t word : {kPB_EnvSetWord, kPB_EnvMapAlphaWord}) {
        const PB_SpanProc point = PB_SelectFamilySpan(rig.s, EPB_Sampler::kPoint, word);
        EXPECT_EQ(PB_SelectFamilySpan(rig.s, EPB_Sampler::kBilerp, word), point);
        EXPECT_EQ(PB_SelectFamilySpan(rig.s, EPB_Sampler::kBilerpA, word), point);
    }
    EXPECT_NE(PB_SelectFamilySpan(rig.s, EPB_Sampler::kPoint, kPB_EnvSetTexWord),
              PB_SelectFamilySpan(rig.s, EPB_Sampler::kBilerp, kPB_EnvSetTexWord));
    EXPECT_NE(PB_SelectFamilySpan(rig.s, EPB_Sampler::kPoint, kPB_EnvMapAlphaPerspWord),
              PB_SelectFamilySpan(rig.s, EPB_Sampler::kBilerpA, kPB_EnvMapAlphaPerspWord));
    EXPECT_EQ(PB_SelectFamilySpan(rig.s, EPB_Sampler::kBilerpA, kPB_EnvSetTexWord), LocalScanTwoEdgesNULL);
}

TEST(EnvSpans, TheScannerUpdateInstallsTheSetsOfItsSwitches) {
    struct {
        const char* name;
        bool mapAlpha, filtering, attached, altSet;
        int depth;
        uint32_t plain, perspective, affine;  // the words; 0 where nothing is drawn
        EPB_Sampler sampler;                  // of the textured slots
    } const cases[] = {
        {"constant opacity", false, false, false, false, 32, 0x41400D, 0x41CD0D, 0x414D0D, EPB_Sampler::kPoint},
        {"constant opacity, filtered", false, true, false, false, 32, 0x41400D, 0x41CD0D, 0x414D0D,
         EPB_Sampler::kBilerp},
        {"map alpha", true, false, false, false, 32, 0x141402D, 0x141CD2D, 0x1414D2D, EPB_Sampler::kPoint},
        {"map alpha, filtered", true, true, false, false, 32, 0x141402D, 0x141CD2D, 0x1414D2D, EPB_Sampler::kBilerpA},
        {"map alpha, 16-bit", true, false, false, false, 16, 0x814140AD, 0x8141CDAD, 0x81414DAD, EPB_Sampler::kPoint},
        {"map alpha, 24-bit", true, false, false, false, 24, 0, 0, 0, EPB_Sampler::kPoint},
    };
    for (const auto& c : cases) {
        EnvRig rig(c.depth == 24 ? 32 : c.depth);
        rig.s.mBucket.mDepth = c.depth;
        rig.s.mDrawFlags = kPB_DrawColor | kPB_DrawZTest | kPB_DrawZWrite;
        rig.s.mLightMapped = c.mapAlpha;
        rig.s.mBilinear = c.filtering;
        rig.s.UpdateScanner();
        EXPECT_EQ(PB_SpanWord(rig.s.mScanProc), c.plain) << c.name;
        EXPECT_EQ(PB_SpanWord(rig.s.mPerspectiveProc), c.perspective) << c.name;
        EXPECT_EQ(PB_SpanWord(rig.s.mAffineProc), c.affine) << c.name;
        if (c.affine) {
            const uint32_t base = c.affine & ~0x8000000Cu & ~0x80u;
            EXPECT_EQ(rig.s.mAffineProc, PB_SelectFamilySpan(rig.s, c.sampler, base)) << c.name;
        }
    }
    // The map-alpha switch gives way to a texture attached to the scanner and to the other set's switch.
    EnvRig rig(32);
    rig.s.mDrawFlags = kPB_DrawColor | kPB_DrawZTest | kPB_DrawZWrite;
    rig.s.mLightMapped = true;
    rig.s.mTexture2 = &rig.texture.Bucket();
    rig.s.UpdateScanner();
    EXPECT_EQ(PB_SpanWord(rig.s.mScanProc), 0x41400Du);
    rig.s.mTexture2 = nullptr;
    rig.s.mTexelAlpha = true;
    rig.s.UpdateScanner();
    EXPECT_NE(PB_SpanWord(rig.s.mScanProc), 0x141402Du);
}

TEST(EnvSpans, EveryInstanceDrawsCorrectlyOrNothingWhateverTheMapsAndPlanes) {
    // Random polygons over random planes with maps of every shape, up to 16384 wide, both row orders, textures of
    // the wrong depth and none; a missing map, a map or texture that is not 32-bit draws nothing at all.
    std::mt19937 rng(2728);
    InitMultiplyTables(1);
    const int mapSizes[][2] = {{1, 1}, {3, 5}, {256, 256}, {300, 2}, {16384, 1}, {2, 700}};
    int drawn = 0, runs = 0;
    for (const SPB_SpanFamily& family : PB_SpanFamilies()) {
        if (std::none_of(std::begin(kSets), std::end(kSets), [&](const Set& set) { return set.base32 == family.word; }))
            continue;
        for (int depth : {16, 32})
            for (int slot = 0; slot < kPB_SpanSlots; ++slot) {
                const PB_SpanProc proc = (depth == 16 ? family.table16 : family.table32)->procs[slot];
                if (!proc)
                    continue;
                const int* size = mapSizes[rng() % std::size(mapSizes)];
                const int kind = int(rng() % 5);  // 0 no map, 1 an 8-bit map, 2 an 8-bit texture, 3 none, 4 fine
                GuardedBucket target(23, 17, depth, rng() & 1);
                GuardedBucket map(size[0], size[1], kind == 1 ? 8 : 32, rng() & 1);
                GuardedBucket texture(1 + int(rng() % 9), 1 + int(rng() % 9), kind == 2 ? 8 : 32, rng() & 1);
                map.Fill(rng());
                texture.Fill(rng());
                CPB_ScannerEnv s;
                s.SetBucket(&target.Bucket());
                s.SetClipRect(nullptr);
                s.mZBuffer = target.ZBuffer();
                s.SetTexture(kind == 3 ? nullptr : &texture.Bucket(), 0);
                if (kind == 3)
                    s.mTexture = nullptr;
                s.SetEnvMap(kind == 0 ? nullptr : &map.Bucket());
                if (rng() & 1)
                    s.mEnvShift = int32_t(rng() % 40) - 4;
                s.mEnvTint = rng() & 1;
                s.mAlpha = int32_t(rng() % 300);
                s.mMipLevel = int32_t(rng() % 40);
                s.mScanProc = proc;
                PB_DrawWildPolygons(s, rng);
                ASSERT_TRUE(target.GuardsIntact()) << std::hex << PB_SpanWord(proc);
                ASSERT_TRUE(map.GuardsIntact());
                ASSERT_TRUE(texture.GuardsIntact());
                const bool changed = PB_TargetChanged(target);
                const bool textured = PB_SpanWord(proc) & kPB_EdgeTexture;
                if (slot < kPB_ColorSlots && (kind <= 1 || (textured && kind <= 3))) {
                    EXPECT_FALSE(changed) << std::hex << PB_SpanWord(proc) << " kind " << kind;
                }
                drawn += changed && kind == 4;
                runs += kind == 4;
            }
    }
    EXPECT_GT(drawn, runs * 3 / 4);  // what draws nothing at all proves nothing
}

}  // namespace
