/*
 * Draws flat polygons into small buckets with guarded borders and checks the pixels, the chosen
 * span procedure and the edge set-up. The path is the same throughout: bucket, clip, flags, depth
 * buffer and alpha are set, UpdateScanner picks mScanProc from them, and ScanPlane draws. Coverage
 * is compared with a separate reference that also reports how close a pixel lies to an edge, so
 * that rounding cases can be left out. The 16-bit layout is global state, and tests that change it
 * put it back to 0, 0, 0 at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_flat_spans.h"
#include "raster3d/pb_scanner.h"
#include "tests/raster3d/support/guarded_bucket.h"
#include "tests/raster3d/support/reference_coverage.h"

namespace {

// Sets a scanner up in one step. UpdateScanner runs last because it reads the flags and depth
// buffer; a test that changes mAlpha afterwards has to call it again. The target must outlive the
// scanner, which keeps a raw pointer into its depth buffer.
struct FlatScanner : CPB_Scanner {
    FlatScanner(GuardedBucket& target, uint32_t flags = kPB_DrawColor, bool depth = false) {
        SetBucket(&target.Bucket());
        SetClipRect(nullptr);
        mDrawFlags = flags;
        mZBuffer = depth ? target.ZBuffer() : nullptr;
        UpdateScanner();
    }
    void Draw(const std::vector<CPB_Point3d>& poly, uint32_t color) {
        const std::vector<unsigned> indices = Identity(poly.size());
        ScanPlane(poly.data(), indices.data(), unsigned(poly.size()), color);
    }
};

}  // namespace

TEST(FlatScanner, CoverageOfRandomConvexPolygonsMatchesThePlainRules) {
    std::mt19937 rng(26);
    int compared = 0, nearEdge = 0, covered = 0;
    for (int trial = 0; trial < 400; ++trial) {
        GuardedBucket target(48, 40, 32, trial % 2 == 0);
        FlatScanner scanner(target);
        std::uniform_int_distribution<int> coord(-8, 52);
        // The corners are drawn independently, so left may exceed right and top may exceed bottom.
        // The reference is therefore given the rectangle the scanner reports back, not this one.
        CPB_Rect clip{coord(rng), coord(rng), coord(rng), coord(rng)};
        if (trial % 3 == 0)
            clip = {0, 0, 48, 40};
        scanner.SetClipRect(clip);
        const CPB_Rect used = scanner.GetClipRect();
        const std::vector<CPB_Point3d> poly = RandomConvex(rng, 48);
        scanner.Draw(poly, 0xFFFFFFFF);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x) {
                const ReferenceCoverage ref = ReferenceAt(poly, used, x, y, true);
                // Relies on a nonzero colour over a bucket that starts at zero.
                const bool drawn = target.Pixel(x, y) != 0;
                // Edge x is kept to 1/4096 of a pixel and stepped line by line.
                if (ref.margin < 0.02) {
                    ++nearEdge;
                    continue;
                }
                ++compared;
                covered += ref.covered;
                // Stops at the first wrong pixel, as one bad edge would otherwise report a whole
                // column of them.
                ASSERT_EQ(drawn, ref.covered) << "trial " << trial << " pixel " << x << "," << y;
            }
        ASSERT_TRUE(target.GuardsIntact());
    }
    // Keeps the skipping honest. Of 400 * 48 * 40 = 768000 pixels, at most about 3820 may be left
    // out as too near an edge.
    EXPECT_LT(nearEdge, compared / 200);
    // At least some 2% of the compared pixels must be covered, or empty clips could make the test
    // pass without drawing much.
    EXPECT_GT(covered, compared / 50);
}

TEST(FlatScanner, SpanEndsFollowPixelCentres) {
    // Edges at x = 2.5 and 5.5 draw pixels 2 to 5; both at 2.5 draw pixel 2; 3.1 to 3.4 draws none.
    struct Case {
        float left, right;
        // Both ends are inclusive: pixel x is drawn when x + 0.5 lies from left to right. The last
        // row swaps the sides and expects the same pixels; 1, 0 makes the range test below fail
        // for every x.
        int first, last;  // drawn pixels, last < first for none
    } cases[] = {{2.5f, 5.5f, 2, 5}, {2.5f, 2.5f, 2, 2}, {2.49f, 2.51f, 2, 2}, {3.1f, 3.4f, 1, 0}, {5.5f, 2.5f, 2, 5}};
    for (const Case& c : cases) {
        GuardedBucket target(10, 4, 32);
        FlatScanner scanner(target);
        // A tall quad whose sides are vertical, so every line sees the same edges.
        scanner.Draw({{c.left, 0, 0}, {c.right, 0, 0}, {c.right, 4, 0}, {c.left, 4, 0}}, 1);
        // The comparison turns into 0 or 1, which matches the background and the colour 1.
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(target.Pixel(x, 2), uint32_t(x >= c.first && x <= c.last))
                << c.left << " " << c.right << " " << x;
    }
}

TEST(FlatScanner, VertexOnALineCentreBelongsToTheEdgeBelowIt) {
    GuardedBucket target(8, 8, 32);
    FlatScanner scanner(target);
    // Top at y = 2.5 (line 2's centre, not covered), bottom at 5.5 (line 5's centre, covered).
    scanner.Draw({{0, 2.5f, 0}, {8, 2.5f, 0}, {8, 5.5f, 0}, {0, 5.5f, 0}}, 1);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(target.Pixel(4, y), uint32_t(y >= 3 && y <= 5)) << y;
}

TEST(FlatScanner, GuardsSurviveWildVerticesEveryProcedureAndClip) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-40, 72);
    // Colour with each mix of depth bits, and the two depth-only words 8 and 12.
    const uint32_t flagWords[] = {2, 6, 8, 10, 12, 14};
    const int32_t alphas[] = {256, 128, 0, 255};
    for (int depth : {8, 16, 32})
        for (bool topDown : {true, false})
            for (uint32_t flags : flagWords)
                for (int32_t alpha : alphas)
                    for (bool dither : {false, true}) {
                        GuardedBucket target(33, 21, depth, topDown);
                        FlatScanner scanner(target, flags | (dither ? kPB_DrawDither : 0u), true);
                        scanner.mAlpha = alpha;
                        // The constructor chose a procedure before mAlpha was set, so the choice
                        // is made again here.
                        scanner.UpdateScanner();
                        for (int i = 0; i < 12; ++i) {
                            scanner.SetClipRect(CPB_Rect{coord(rng), coord(rng), coord(rng), coord(rng)});
                            std::vector<CPB_Point3d> poly = RandomConvex(rng, 33);
                            // Coverage isn't compared after this, only the guards, because the
                            // altered corners need not form a convex polygon any more.
                            MakeWild(poly, rng);
                            scanner.Draw(poly, 0xFFFFFFFF);
                            const std::vector<unsigned> idx = Identity(poly.size());
                            // Runs the other set-up on the same corners. It draws nothing here, so
                            // its result is ignored and only stray writes would show.
                            scanner.SetUpScannerClipped(poly.data(), idx.data(), unsigned(poly.size()));
                        }
                        ASSERT_TRUE(target.GuardsIntact()) << depth << " " << topDown << " " << flags << " " << alpha;
                    }
}

TEST(FlatScanner, SelectionFollowsFlagsDepthBufferAndAlpha) {
    using P32 = TPB_FlatProc<CPB_ScanPixel32>;
    // The rows go from opaque colour through blending and dither to depth only. Alpha 255 still
    // blends while 256 and -1 are opaque, and a missing depth buffer turns 14 into plain colour
    // and 12 into nothing. The lone read bit 4 and the extra bit 0x20 also draw nothing.
    struct Case {
        uint32_t flags;
        bool depth;
        int32_t alpha;
        PB_SpanProc expected;
    } cases[] = {
        {2, true, 256, P32::ScanColor},
        {6, true, 256, P32::ScanColorZRead},
        {10, true, 256, P32::ScanColorZWrite},
        {14, true, 256, P32::ScanColorAndZ},
        {14, false, 256, P32::ScanColor},
        {2, true, 255, P32::ScanColorAlpha},
        {0x12, true, 255, P32::ScanColorAlphaDither},
        {0x1E, true, 128, P32::ScanColorAndZAlphaDither},
        {10, true, 0, P32::ScanColorZWriteAlpha},
        {2, true, -1, P32::ScanColor},
        {8, true, 128, CPB_Scanner::ScanTwoEdgesZWrite},
        {12, true, 256, CPB_Scanner::ScanTwoEdgesZOnly},
        {12, false, 256, CPB_Scanner::ScanTwoEdgesNULL},
        {4, true, 256, CPB_Scanner::ScanTwoEdgesNULL},
        {0, true, 256, CPB_Scanner::ScanTwoEdgesNULL},
        {0x22, true, 256, CPB_Scanner::ScanTwoEdgesNULL},
    };
    GuardedBucket target(4, 4, 32);
    for (const Case& c : cases) {
        FlatScanner scanner(target, c.flags, c.depth);
        scanner.mAlpha = c.alpha;
        scanner.UpdateScanner();
        EXPECT_EQ(scanner.mScanProc, c.expected) << c.flags << " " << c.depth << " " << c.alpha;
    }
    GuardedBucket rgb(4, 4, 24);
    FlatScanner none(rgb);
    // A 24-bit destination has no flat procedure, so even plain colour selects the empty one.
    EXPECT_EQ(none.mScanProc, CPB_Scanner::ScanTwoEdgesNULL);
    GuardedBucket grey(4, 4, 8);
    FlatScanner eight(grey);
    EXPECT_EQ(eight.mScanProc, TPB_FlatProc<CPB_ScanPixel8>::ScanColor);
}

TEST(FlatScanner, BlendsWeighTheColourByAlphaInEveryDepth) {
    // Fractions are dropped. In 8 bits, 100 towards 200 at alpha 255 is 100 + 100 * 255 / 256 =
    // 199.6, stored as 199. In 16 bits alpha is first cut to a weight of 0 to 31 by dividing by 8,
    // so alpha 7 leaves the old pixel, and weight 31 gives 31 * 31 / 32 = 30 in each channel,
    // which is 0x7BDE.
    struct Case {
        int depth;
        uint32_t old, color;
        int32_t alpha;
        uint32_t expected;
    } cases[] = {
        {8, 100, 200, 128, 150},
        {8, 200, 100, 128, 150},
        {8, 100, 200, 0, 100},  // alpha 0 keeps the old pixel, as in the other depths
        {8, 100, 200, 255, 199},
        {32, 0, 0xFF000000, 128, 0x7F000000},
        {32, 0x00FF0080, 0x0000FF80, 128, 0x007F7F80},
        {16, 0x1234, 0x7FFF, 7, 0x1234 & 0x7FFF},
        {16, 0, 0x7FFF, 255, 0x7BDE},  // weight 31: one level short of white
    };
    for (const Case& c : cases) {
        GuardedBucket target(6, 6, c.depth);
        target.Fill(c.old);
        FlatScanner scanner(target);
        scanner.mAlpha = c.alpha;
        scanner.UpdateScanner();
        scanner.Draw({{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}}, c.color);
        EXPECT_EQ(target.Pixel(3, 3), c.expected) << c.depth << " " << c.alpha;
    }
}

TEST(FlatScanner, SixteenBitBlendsFollowTheCurrentLayout) {
    // Set before the scanner exists, so that whatever reads the layout during set-up or drawing
    // sees 5-6-5.
    PB_Set16BitShifts(5, 6, 5);
    GuardedBucket target(4, 4, 16);
    target.Fill(0);
    FlatScanner scanner(target);
    scanner.mAlpha = 128;  // weight 16
    scanner.UpdateScanner();
    scanner.Draw({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, 0xFFFF);
    // Red 31 -> 15, green 63 -> 31, blue 31 -> 15.
    EXPECT_EQ(target.Pixel(1, 1), (15u << 11) | (31u << 5) | 15u);
    // The checks above don't end the test when they fail, so the default layout is restored for
    // later tests in any case.
    PB_Set16BitShifts(0, 0, 0);
}

TEST(FlatScanner, ScreenDoorAndStrictDepth) {
    GuardedBucket target(8, 8, 32);
    FlatScanner door(target, kPB_DrawColor | kPB_DrawDither);
    door.mAlpha = 128;
    door.UpdateScanner();
    door.Draw({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, 9);
    int drawn = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            drawn += target.Pixel(x, y) == 9;
    // Alpha 128 is half of 256, so half of the 16 pixels in the 4 by 4 block pass the pattern.
    EXPECT_EQ(drawn, 8);

    GuardedBucket deep(8, 8, 32);
    FlatScanner z(deep, 14, true);
    const std::vector<CPB_Point3d> quad = {{0, 0, 0.25f}, {8, 0, 0.25f}, {8, 8, 0.25f}, {0, 8, 0.25f}};
    z.Draw(quad, 1);
    EXPECT_EQ(deep.Pixel(4, 4), 1u);
    EXPECT_EQ(deep.ZBuffer()[4 * 8 + 4], 1 << 25);
    z.Draw(quad, 2);  // the same depth fails
    EXPECT_EQ(deep.Pixel(4, 4), 1u);
}

TEST(FlatScanner, PolygonsWhollyBesideTheClipDrawNothingAndOneOnTheSideKeeps) {
    GuardedBucket target(16, 8, 32);
    FlatScanner scanner(target);
    scanner.SetClipRect(CPB_Rect{4, 0, 16, 8});
    scanner.Draw({{0, 0, 0}, {3.9f, 4, 0}, {0, 8, 0}}, 1);
    // The rightmost corner at 3.9 stays left of the clip edge at 4, so set-up reports no edges.
    EXPECT_EQ(scanner.SetUpScanner(std::vector<CPB_Point3d>{{0, 0, 0}, {3.9f, 4, 0}, {0, 8, 0}}.data(),
                                   Identity(3).data(), 3),
              0);
    const std::vector<CPB_Point3d> touching = {{0, 0, 0}, {4, 4, 0}, {0, 8, 0}};
    // A corner exactly on the clip edge is enough to keep the polygon, and its three edges are all
    // set up.
    EXPECT_EQ(scanner.SetUpScanner(touching.data(), Identity(3).data(), 3), 3);
}

TEST(FlatScanner, TooManyCornersDrawNothing) {
    GuardedBucket target(16, 16, 32);
    FlatScanner scanner(target);
    std::vector<CPB_Point3d> circle;
    // The step is 2 * pi / 600, so the corners close one full circle of radius 7 around 8, 8.
    // Pixel 8, 8 would be filled if the polygon were drawn, even in a shortened form.
    for (int i = 0; i < 600; ++i)
        circle.push_back({8 + 7 * std::cos(i * 0.0104719755f), 8 + 7 * std::sin(i * 0.0104719755f), 0});
    scanner.Draw(circle, 1);
    EXPECT_EQ(target.Pixel(8, 8), 0u);
    EXPECT_TRUE(target.GuardsIntact());
}

TEST(FlatScanner, ClippedSetUpCutsAtBothSides) {
    GuardedBucket target(16, 8, 32);
    CPB_Scanner scanner;
    scanner.SetBucket(&target.Bucket());
    scanner.SetClipRect(CPB_Rect{2, 0, 10, 8});
    // A pentagon crossing both sides: more corners than the old fixed buffer held.
    const std::vector<CPB_Point3d> poly = {{-4, 1, 0}, {6, 0, 0}, {14, 3, 0}, {12, 7, 0}, {-2, 6, 0}};
    // Only set-up runs here, so the scanner needs neither flags nor UpdateScanner.
    const int edges = scanner.SetUpScannerClipped(poly.data(), nullptr, 5);
    EXPECT_GE(edges, 4);
    for (int e = 0; e < edges; ++e) {
        // Edge positions count 1/4096 of a pixel, so the clip from 2 to 10 allows 8192 to 40960,
        // both ends included.
        EXPECT_GE(scanner.mEdgeX[e], 2 * 4096) << e;
        EXPECT_LE(scanner.mEdgeX[e], 10 * 4096) << e;
    }
}

TEST(FlatScanner, EveryClipRectangleKeepsDrawingInsideItAndTheBucket) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<CPB_Point3d>> polygons = {
        {{-3, -2, 0}, {12, -1, 0}, {11, 9, 0}, {-2, 8, 0}},
        {{-1e30f, 2, 0}, {1e30f, 3, 0}, {4, 1e30f, 0}},
        {{-inf, -inf, 0}, {inf, 3, 0}, {3, inf, 0}},
        {{2.5f, 0.5f, 0}, {6.5f, 2.5f, 0}, {3.5f, 4.5f, 0}},
    };
    for (int depth : {8, 16, 32})
        for (bool topDown : {true, false}) {
            GuardedBucket target(7, 5, depth, topDown);
            FlatScanner scanner(target, 14, true);
            long drawn = 0;
            // The bounds run past the 7 by 5 bucket on each side and include empty and inverted
            // rectangles: 12 * 12 * 10 * 10 = 14400 for each bucket. The scanner is reused, so a
            // narrow clip must not linger into the next one.
            for (int left = -2; left <= 9; ++left)
                for (int right = -2; right <= 9; ++right)
                    for (int top = -2; top <= 7; ++top)
                        for (int bottom = -2; bottom <= 7; ++bottom) {
                            target.Fill(0);
                            // The depth test is strict and would reject pixels at the depth left
                            // by the previous rectangle. The lowest value in all 35 cells lets
                            // depth 0 pass again.
                            std::fill_n(target.ZBuffer(), 35, INT32_MIN);
                            scanner.SetClipRect(CPB_Rect{left, top, right, bottom});
                            for (const auto& poly : polygons)
                                scanner.Draw(poly, 0xFF);
                            for (int y = 0; y < 5; ++y)
                                for (int x = 0; x < 7; ++x)
                                    if (target.Pixel(x, y) != 0) {
                                        ++drawn;
                                        // For an inverted or empty rectangle this can't hold, so a
                                        // single drawn pixel fails the test.
                                        ASSERT_TRUE(x >= left && x < right && y >= top && y < bottom)
                                            << depth << " " << x << "," << y << " in " << left << "," << top << ","
                                            << right << "," << bottom;
                                    }
                        }
            ASSERT_TRUE(target.GuardsIntact()) << depth << " " << topDown;
            EXPECT_GT(drawn, 10000);
        }
}

TEST(FlatScanner, SixteenBitLevelsPackByTheCurrentLayout) {
    struct Case {
        int r, g, b;
        // Levels have five bits, and a six-bit channel takes them shifted up by one. In 5-6-5
        // green 31 becomes 62, so white is 0xFFDF, not 0xFFFF.
        uint16_t white, red;
    } cases[] = {
        {0, 0, 0, 0x7FFF, 0x7C00}, {5, 6, 5, 0xFFDF, 0xF800}, {6, 5, 5, 0xFBFF, 0xF800}, {5, 5, 6, 0xFFFE, 0xF800}};
    for (const Case& c : cases) {
        PB_Set16BitShifts(c.r, c.g, c.b);
        const SPB_Layout16 layout = SPB_Layout16::Current();
        EXPECT_EQ(layout.Pack(31, 31, 31), c.white) << c.r << c.g << c.b;
        EXPECT_EQ(layout.Pack(31, 0, 0), c.red) << c.r << c.g << c.b;
    }
    PB_Set16BitShifts(0, 0, 0);
}

TEST(FlatScanner, FarCornersCoverWhatTheyCover) {
    // Edge positions are fixed point: a corner hundreds of thousands of pixels away must not wrap them. Each
    // triangle is drawn as given and mirrored, and compared away from its edges with the plain rules.
    constexpr int kSide = 512;
    int compared = 0;
    // At 4096 steps a pixel, a signed 32-bit position ends near 524288 pixels. 5e5 still fits, 6e5
    // no longer does, and 3e9 is beyond a 32-bit integer even in whole pixels.
    for (const float far : {5e5f, 6e5f, 1e6f, 1e7f, 3e9f})
        for (const bool mirrored : {false, true})
            for (const bool tall : {false, true}) {
                GuardedBucket target(kSide, kSide, 32);
                FlatScanner scanner(target);
                std::vector<CPB_Point3d> poly = {{-far, 260, 0}, {400, 100, 0}, {400, 500, 0}};
                for (CPB_Point3d& p : poly) {
                    // Mirroring comes before the swap, so the four combinations put the far corner
                    // to the left, right, top and bottom in turn.
                    if (mirrored)
                        p.x = kSide - p.x;
                    if (tall)
                        std::swap(p.x, p.y);
                }
                scanner.Draw(poly, 0xFFFFFFFF);
                int wrong = 0;
                for (int y = 0; y < kSide; ++y)
                    for (int x = 0; x < kSide; ++x) {
                        const ReferenceCoverage ref = ReferenceAt(poly, {0, 0, kSide, kSide}, x, y, true);
                        // A wider band than in the random test is skipped, since the aim is to
                        // catch wrapped edges, not the last fraction of a pixel.
                        if (ref.margin < 0.5)
                            continue;
                        ++compared;
                        // Counted instead of asserted at each pixel, so a wrapped edge gives one
                        // message per triangle.
                        wrong += (target.Pixel(x, y) != 0) != ref.covered;
                    }
                EXPECT_EQ(wrong, 0) << far << (mirrored ? " mirrored" : "") << (tall ? " tall" : "");
                EXPECT_TRUE(target.GuardsIntact());
            }
    EXPECT_GT(compared, 100000);
}
