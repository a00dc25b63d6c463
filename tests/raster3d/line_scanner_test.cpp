#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_decode.h"
#include "raster3d/pb_line_scanner.h"
#include "raster3d/pb_line_scanner_env.h"
#include "raster3d/pb_mip_map.h"
#include "tests/raster3d/support/guarded_bucket.h"
#include "tests/raster3d/support/reference_coverage.h"

namespace {

struct Plot {
    int x, y;
    uint8_t alpha;
};
std::vector<Plot> gPlots;
void Record(int32_t x, int32_t y, uint8_t alpha, void*) {
    gPlots.push_back({x, y, alpha});
}
uint8_t AlphaAt(int x, int y) {
    for (const Plot& p : gPlots)
        if (p.x == x && p.y == y)
            return p.alpha;
    return 0xEE;  // not plotted
}

struct Hit {
    int32_t z;
    uint64_t id;
    int32_t x, y;
};
std::vector<Hit> gHits;
void RecordHit(int32_t z, uint64_t id, int32_t x, int32_t y, void*) {
    gHits.push_back({z, id, x, y});
}

template <class Lines>
void Attach(Lines& s, GuardedBucket& target, bool depth) {
    s.mDest = &target.Bucket();
    s.SetClipRect({0, 0, target.Bucket().mWidth, target.Bucket().mHeight});
    s.mZBuffer = depth ? target.ZBuffer() : nullptr;
}

void FillDepth(GuardedBucket& target, int32_t value) {
    std::fill_n(target.ZBuffer(), size_t(target.Bucket().mWidth) * target.Bucket().mHeight, value);
}

constexpr float kZ = 1.0f / 134217728.0f;  // one depth step

}  // namespace

TEST(LineScanner, BitCountsOfTheTwoHelpers) {
    // The line module counts significant bits; the decoders' helper gives the highest bit's position.
    const struct {
        uint32_t v, significant, highest;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 1}, {255, 8, 7}, {256, 9, 8}, {0x80000000u, 32, 31}};
    for (const auto& c : cases) {
        EXPECT_EQ(LLameCountBits(c.v), c.significant) << c.v;
        EXPECT_EQ(LameCountBits(c.v), c.highest) << c.v;
    }
}

TEST(LineScanner, AntiAliasedCoverageOfAHorizontalLine) {
    GuardedBucket target(16, 8, 32);
    CPB_LineScanner lines;
    Attach(lines, target, false);
    lines.mPlotProc = Record;
    // Through the middle of row 3: row 3 wholly, row 4 not at all.
    gPlots.clear();
    lines.RealLineTo(1.5f, 3.5f, 12.5f, 3.5f);
    EXPECT_EQ(AlphaAt(6, 3), 255);
    EXPECT_EQ(AlphaAt(6, 4), 0);
    // On the edge between rows 2 and 3: half of each.
    gPlots.clear();
    lines.RealLineTo(1.5f, 3.0f, 12.5f, 3.0f);
    EXPECT_EQ(AlphaAt(6, 2), 128);
    EXPECT_EQ(AlphaAt(6, 3), 128);
    // The end columns are scaled by the share of them the line covers: half of column 1 at the start.
    EXPECT_EQ(AlphaAt(1, 2), 64);
    EXPECT_EQ(AlphaAt(13, 3), 0xEE);
}

TEST(LineScanner, PlainLinesTheirAlphaAndDash) {
    struct Case {
        unsigned alpha;
        uint32_t dash;
        float x0, x1;
        CPB_Rect clip;
        uint32_t expected[16];  // row 3 after the line, drawn over 0 in colour 0xFF
    } cases[] = {
        {256, 0, 1.5f, 8.0f, {0, 0, 8, 8}, {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}},
        {255, 0, 0.5f, 3.5f, {0, 0, 16, 8}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {128, 0, 0.5f, 3.5f, {0, 0, 16, 8}, {0x3F, 0x3F, 0x3F, 0x3F}},
        {256, 4, 0.5f, 15.5f, {0, 0, 16, 8}, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {256, 0, 2.0f, 2.0f, {0, 0, 16, 8}, {}},
        {256, 0, 0.5f, 15.5f, {20, 0, 30, 8}, {}},
    };
    for (const Case& c : cases) {
        GuardedBucket target(16, 8, 32);
        CPB_LineScanner lines;
        Attach(lines, target, false);
        lines.SetClipRect(c.clip);
        lines.SetAntiAlias(0);
        lines.SetAlpha(c.alpha);
        lines.mStippleMask = c.dash;
        lines.SetColor(0xFFu);
        lines.RealLineTo(c.x0, 3.5f, c.x1, 3.5f);
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(target.Pixel(x, 3), c.expected[x]) << c.alpha << " " << c.dash << " " << c.x0 << " " << x;
    }
    // Setting the alpha already stored leaves the tables as they are.
    CPB_LineScanner lines;
    lines.SetAlpha(128u);
    lines.mAlphaRamp[5] = 99;
    lines.SetAlpha(128u);
    EXPECT_EQ(lines.mAlphaRamp[5], 99);
    EXPECT_EQ(lines.mAlphaRamp5[32], 16);
    lines.SetAlpha(256u);
    EXPECT_EQ(lines.mAlphaRamp[256], 255);
    EXPECT_EQ(lines.mAlphaRamp5[32], 31);
    EXPECT_EQ(lines.mAlphaRamp[128], 128);
}

TEST(LineScanner, LargePoints) {
    GuardedBucket target(16, 16, 32);
    CPB_LineScanner lines;
    Attach(lines, target, true);
    lines.SetColor(0xFFu);
    // Too near the clip rectangle's edges.
    lines.PlotPoint(1.5f, 8.5f, 0.5f);
    lines.PlotPoint(8.5f, 14.5f, 0.5f);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(target.Pixel(x, y), 0u);
    // Behind all nine depths: nothing, depths untouched.
    const int32_t d = int32_t(0.5 * 134217728.0) + 600;
    FillDepth(target, d + 1);
    lines.PlotPoint(8.5f, 8.5f, 0.5f);
    EXPECT_EQ(target.Pixel(8, 8), 0u);
    EXPECT_EQ(target.ZBuffer()[8 * 16 + 8], d + 1);
    // One of the nine not nearer: all nine take the point's depth, the arms a quarter of the colour.
    target.ZBuffer()[7 * 16 + 9] = d;
    lines.PlotPoint(8.5f, 8.5f, 0.5f);
    for (int y = 7; y <= 9; ++y)
        for (int x = 7; x <= 9; ++x) {
            EXPECT_EQ(target.Pixel(x, y), 0xFFu);
            EXPECT_EQ(target.ZBuffer()[y * 16 + x], d);
        }
    EXPECT_EQ(target.Pixel(8, 6), 0x3Fu);
    EXPECT_EQ(target.Pixel(10, 8), 0x3Fu);
    EXPECT_EQ(target.Pixel(10, 10), 0u);
    EXPECT_EQ(target.ZBuffer()[6 * 16 + 8], d + 1);
    // The point without depth reports thirteen pixels to a callback.
    lines.mPlotProc = Record;
    gPlots.clear();
    lines.PlotPoint(5.5f, 5.5f);
    EXPECT_EQ(gPlots.size(), 13u);
    EXPECT_EQ(target.ZBuffer()[5 * 16 + 5], d + 1);
}

TEST(LineScanner, DepthTestedLines) {
    GuardedBucket target(16, 8, 32);
    CPB_LineScanner lines;
    Attach(lines, target, true);
    lines.SetAntiAlias(0);
    lines.SetColor(0xABu);
    // From x = 2.25 to 5.5: four pixels, columns 2 to 5.
    FillDepth(target, INT32_MIN);
    lines.RealLineTo(CPB_Point3d{2.25f, 3.5f, 0.5f}, CPB_Point3d{5.5f, 3.5f, 0.5f});
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(target.Pixel(x, 3), x >= 2 && x <= 5 ? 0xABu : 0u) << x;
    EXPECT_EQ(target.ZBuffer()[3 * 16 + 3], INT32_MIN);  // no depth write
    lines.mZWrite = true;
    lines.RealLineTo(CPB_Point3d{2.25f, 3.5f, 0.5f}, CPB_Point3d{5.5f, 3.5f, 0.5f});
    EXPECT_EQ(target.ZBuffer()[3 * 16 + 3], int32_t(0.5 * 134217728.0) + 600);
    // Behind everything: nothing.
    target.Fill(0);
    FillDepth(target, INT32_MAX);
    lines.RealLineTo(CPB_Point3d{2.25f, 3.5f, 0.5f}, CPB_Point3d{5.5f, 3.5f, 0.5f});
    EXPECT_EQ(target.Pixel(3, 3), 0u);
    EXPECT_EQ(target.ZBuffer()[3 * 16 + 3], INT32_MAX);
    // A 32-bit line adds 600 to its depth, a 16-bit line does not.
    for (int depth : {32, 16}) {
        GuardedBucket t(16, 8, depth);
        CPB_LineScanner l;
        Attach(l, t, true);
        l.SetAntiAlias(0);
        l.SetColor(0xFFFFFFu);
        FillDepth(t, int32_t(0.5 * 134217728.0) + 300);
        l.RealLineTo(CPB_Point3d{2.5f, 3.5f, 0.5f}, CPB_Point3d{9.5f, 3.5f, 0.5f});
        EXPECT_EQ(t.Pixel(4, 3) != 0, depth == 32) << depth;
    }
    // Without a depth buffer the depth-tested line is the plain one.
    GuardedBucket a(16, 16, 32), b(16, 16, 32);
    CPB_LineScanner la, lb;
    Attach(la, a, false);
    Attach(lb, b, false);
    la.SetColor(0x123456u);
    lb.SetColor(0x123456u);
    la.RealLineTo(CPB_Point3d{1.3f, 2.7f, 0.5f}, CPB_Point3d{14.1f, 11.2f, 0.2f});
    lb.RealLineTo(1.3f, 2.7f, 14.1f, 11.2f);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
}

TEST(LineScanner, AttributeLines) {
    // Colours interpolated and converted; a 16-bit texture is no texture.
    GuardedBucket target(32, 8, 32), texture16(8, 8, 16);
    CPB_LineScanner lines;
    Attach(lines, target, false);
    lines.SetAntiAlias(0);
    lines.SetTexture(&texture16.Bucket(), 0);
    lines.RealLineTo(CPB_Point3d{2.5f, 3.5f, 0.5f}, CPB_Point3d{1, 0, 0}, CPB_Point3d{20.5f, 3.5f, 0.5f},
                     CPB_Point3d{1, 0, 0});
    EXPECT_EQ(target.Pixel(10, 3), 0xFF0000u);

    // Texture coordinates wrap: u from 0 to 2 crosses a four-texel texture twice.
    GuardedBucket texture(4, 4, 32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t texel = 0x100 * (x + 1) + y;
            std::memcpy(texture.Bucket().PixelPtr(x, y), &texel, 4);
        }
    lines.SetTexture(&texture.Bucket(), 0);
    lines.RealLineTo(CPB_Point3d{0.0f, 3.5f, 0.5f}, CPB_Point3d{0, 0, 0}, CPB_Point3d{8.0f, 3.5f, 0.5f},
                     CPB_Point3d{2, 0, 0});
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(target.Pixel(x, 3), 0x100u * uint32_t(x % 4 + 1)) << x;

    // A 16-bit destination dithers a full channel to 31 without spilling into the next field, in the layout.
    for (int green : {5, 6}) {
        PB_Set16BitShifts(5, green, 5);
        GuardedBucket t16(32, 8, 16);
        CPB_LineScanner l16;
        Attach(l16, t16, false);
        l16.SetAntiAlias(0);
        l16.RealLineTo(CPB_Point3d{0.5f, 3.5f, 0.5f}, CPB_Point3d{1, 1, 1}, CPB_Point3d{30.5f, 3.5f, 0.5f},
                       CPB_Point3d{1, 1, 1});
        for (int x = 1; x < 30; ++x)
            ASSERT_EQ(t16.Pixel(x, 3), green == 5 ? 0x7FFFu : 0xFFDFu) << x;
        // A plain line packs its colour the same way.
        l16.SetColor(0xFF0000u);
        l16.RealLineTo(0.5f, 5.5f, 30.5f, 5.5f);
        EXPECT_EQ(t16.Pixel(5, 5), green == 5 ? 0x7C00u : 0xF800u);
    }
    PB_Set16BitShifts(5, 5, 5);
}

TEST(LineScanner, PickModeReportsInsteadOfDrawing) {
    GuardedBucket target(32, 32, 32);
    CPB_LineScanner lines;
    Attach(lines, target, true);
    lines.mPickMode = true;
    lines.mPickProc = RecordHit;
    lines.mPickID = 9;
    lines.mZOffset = 3;
    gHits.clear();
    // The first end lies left of the bucket: the hit is where the line enters it.
    lines.RealLineTo(CPB_Point3d{-10, 4.5f, 0.25f}, CPB_Point3d{10, 4.5f, 0.25f});
    ASSERT_EQ(gHits.size(), 1u);
    EXPECT_EQ(gHits[0].x, 0);
    EXPECT_EQ(gHits[0].y, 4);
    EXPECT_EQ(gHits[0].id, 9u);
    EXPECT_EQ(gHits[0].z, int32_t(0.25 * 134217728.0) + 3);
    // Wholly outside: none. A point near the edge: one.
    lines.RealLineTo(CPB_Point3d{-10, 4.5f, 0.25f}, CPB_Point3d{-2, 8.5f, 0.25f});
    lines.PlotPoint(CPB_Point3d{0.5f, 3, 0.25f});
    lines.PlotPoint(CPB_Point3d{-5, 3, 0.25f});
    EXPECT_EQ(gHits.size(), 2u);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(target.Pixel(x, y), 0u);
}

TEST(EnvLineScanner, ColoursFromTheTriplesOrTheMap) {
    GuardedBucket map(256, 256, 32), map8(256, 256, 8);
    map.Fill(0x00641EFF);
    for (int depth : {32, 16}) {
        GuardedBucket target(32, 8, depth);
        CPB_LineScannerEnv lines;
        Attach(lines, target, false);
        lines.SetAntiAlias(0);
        const CPB_Point3d red{1, 0, 0};
        // No map, or one that is not 32-bit: nothing.
        lines.RealLineTo(CPB_Point3d{0.5f, 3.5f, 0.5f}, red, CPB_Point3d{30.5f, 3.5f, 0.5f}, red);
        lines.SetTexture(&map8.Bucket(), 2);
        lines.RealLineTo(CPB_Point3d{0.5f, 3.5f, 0.5f}, red, CPB_Point3d{30.5f, 3.5f, 0.5f}, red);
        EXPECT_EQ(target.Pixel(10, 3), 0u);
        lines.SetTexture(&map.Bucket(), 2);
        lines.RealLineTo(CPB_Point3d{0.5f, 3.5f, 0.5f}, red, CPB_Point3d{30.5f, 3.5f, 0.5f}, red);
        EXPECT_EQ(target.Pixel(10, 3), depth == 32 ? 0xFF0000u : 0x7C00u);
        // Every other pixel under stipple mask 1.
        lines.mStippleMask = 1;
        lines.RealLineTo(CPB_Point3d{0.5f, 5.5f, 0.5f}, red, CPB_Point3d{30.5f, 5.5f, 0.5f}, red);
        EXPECT_NE(target.Pixel(10, 5), 0u);
        EXPECT_EQ(target.Pixel(11, 5), 0u);
    }
    // Anti-aliased: the map's colour through the middle row of the multiply table, so each byte as it is, then
    // blended at full coverage (255 of 256).
    GuardedBucket target(32, 8, 32);
    CPB_LineScannerEnv lines;
    Attach(lines, target, true);
    lines.SetTexture(&map.Bucket(), 2);
    // Depths compare signed: a stored depth below zero is farther than the line.
    FillDepth(target, -5);
    const CPB_Point3d st{0.3f, 0.6f, 0};
    lines.RealLineTo(CPB_Point3d{0.5f, 3.5f, 0.5f}, st, CPB_Point3d{30.5f, 3.5f, 0.5f}, st);
    EXPECT_EQ(target.Pixel(10, 3), 0x631DFEu);
    EXPECT_EQ(target.Pixel(10, 4), 0u);
    EXPECT_EQ(target.ZBuffer()[3 * 32 + 10], -5);
}

TEST(LineScanners, GuardsSurviveWildLinesEveryFormAndClip) {
    std::mt19937 rng(26);
    std::uniform_int_distribution<int> coord(-40, 72);
    std::uniform_real_distribution<float> pos(-20, 60), unit(-0.5f, 1.5f);
    GuardedBucket map(64, 64, 32), texture(16, 8, 32);
    map.Fill(0x00808080);
    texture.Fill(0x00C0C0C0);
    for (int depth : {16, 32})
        for (bool topDown : {true, false})
            for (bool withDepth : {false, true})
                for (bool aa : {false, true}) {
                    GuardedBucket target(33, 21, depth, topDown);
                    CPB_LineScanner plain;
                    CPB_LineScannerEnv env;
                    for (CPB_LineScanner* l :
                         {static_cast<CPB_LineScanner*>(&plain), static_cast<CPB_LineScanner*>(&env)}) {
                        Attach(*l, target, withDepth);
                        l->SetAntiAlias(aa);
                        l->mZWrite = true;
                        l->SetColor(0xFFFFFFu);
                    }
                    env.SetTexture(&map.Bucket(), 2);
                    for (int i = 0; i < 60; ++i) {
                        const CPB_Rect clip{coord(rng), coord(rng), coord(rng), coord(rng)};
                        plain.SetClipRect(clip);
                        env.SetClipRect(clip);
                        plain.mStippleMask = env.mStippleMask = rng() % 4 == 0 ? 2 : 0;
                        plain.SetAlpha(rng() % 2 ? 256u : 100u);
                        plain.SetTexture(rng() % 2 ? &texture.Bucket() : nullptr, 0);
                        env.SetTexture(rng() % 2 ? &texture.Bucket() : nullptr, 0);
                        float v[6];
                        for (float& f : v)
                            f = rng() % 5 == 0 ? WildValue(rng) : pos(rng);
                        v[2] = rng() % 5 == 0 ? WildValue(rng) : unit(rng);
                        v[5] = rng() % 5 == 0 ? WildValue(rng) : unit(rng);
                        const CPB_Point3d p0{v[0], v[1], v[2]}, p1{v[3], v[4], v[5]};
                        const CPB_Point3d a0{unit(rng), unit(rng), unit(rng)}, a1{unit(rng), unit(rng), WildValue(rng)};
                        const CPB_Point2d t0{unit(rng), unit(rng)}, t1{unit(rng) * 9, unit(rng)};
                        plain.RealLineTo(v[0], v[1], v[3], v[4]);
                        plain.RealLineTo(p0, p1);
                        plain.RealLineTo(v[0], v[1], v[2], v[3], v[4], v[5]);
                        plain.RealLineTo(p0, a0, p1, a1);
                        plain.PlotPoint(p0);
                        plain.PlotPoint(v[3], v[4]);
                        env.RealLineTo(p0, a0, p1, a1);
                        env.RealLineTo(p0, a0, t0, p1, a1, t1);
                    }
                    ASSERT_TRUE(target.GuardsIntact()) << depth << " " << topDown << " " << withDepth << " " << aa;
                }
}

TEST(LineScanners, LinesPickTheirTextureLevelFromTheirSteps) {
    GuardedBucket texture(40, 24, 32);
    CPB_MipMap map(&texture.Bucket());
    ASSERT_TRUE(map.Valid());
    const int n = map.LevelCount();
    ASSERT_GT(n, 2);
    CPB_LineScanner lines;
    CPB_LineScannerEnv env;
    // No steps: the base. Huge steps: the smallest level, its masks within its own sides, the coordinates scaled.
    for (int32_t step : {0, 1 << 29}) {
        lines.mStep0 = lines.mStep1 = env.mTexDu = env.mTexDv = step;
        lines.mVal0 = env.mTexU = 1 << 20;
        SelectMIP(&map, &lines);
        SelectMIPLight(&map, &env);
        const int level = step ? n : 0;
        for (CPB_LineScanner* s : {&lines, static_cast<CPB_LineScanner*>(&env)}) {
            EXPECT_EQ(s->mCurTexture, &map.Level(level));
            EXPECT_LE(s->mMaskU, uint32_t(map.Level(level).mWidth - 1));
            EXPECT_LE(s->mMaskV, uint32_t(map.Level(level).mHeight - 1));
        }
        EXPECT_EQ(lines.mVal0, (1 << 20) >> level);
        EXPECT_EQ(env.mTexU, (1 << 20) >> level);
    }
    lines.RestoreTexture();
    EXPECT_EQ(lines.mCurTexture, nullptr);
}
