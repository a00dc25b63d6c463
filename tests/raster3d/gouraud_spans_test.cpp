#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_scanner_gouraud.h"
#include "raster3d/pb_span_traits.h"
#include "tests/raster3d/support/guarded_bucket.h"
#include "tests/raster3d/support/span_fixture.h"

namespace {

/// A Gouraud scanner over a guarded 8 x 4 bucket, with depth, drawing constant colour spans.
struct GouraudDrawing {
    GuardedBucket target;
    CPB_ScannerGouraud scanner;

    explicit GouraudDrawing(int depth, uint32_t flags = 14, int32_t alpha = 256) : target(8, 4, depth) {
        scanner.SetBucket(&target.Bucket());
        scanner.SetClipRect(nullptr);
        scanner.mZBuffer = target.ZBuffer();
        scanner.mDrawFlags = flags;
        scanner.mAlpha = alpha;
        scanner.UpdateScanner();
    }
    void Colour(int32_t r, int32_t g, int32_t b) {
        scanner.mR0 = r;
        scanner.mG0 = g;
        scanner.mB0 = b;
    }
    /// Draws pixels x0 to x1 - 1 on lines y0 to y1 - 1 at depth z.
    void Draw(int32_t x0, int32_t x1, int y0 = 0, int y1 = 4, int32_t z = 0) {
        scanner.mZ0 = z;
        PB_SetSpanEdges(scanner, x0, x1);
        EXPECT_EQ(scanner.mScanProc(&scanner, 0, 1, y0, y1), y1);
    }
    int Count(uint32_t pixel) const {
        int n = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                n += target.Pixel(x, y) == pixel;
        return n;
    }
};

constexpr int32_t kLevel = 1 << 17;  // one unit of an 8-bit channel

TEST(GouraudSpans, ConstantColoursPackAndDitherAsTheirLevels) {
    // 16-bit counts are over a 4 x 4 block: every dither entry once.
    struct Case {
        int depth;
        int32_t r, g, b;
        uint32_t pixel;
        int count;
    } cases[] = {
        {32, 200 * kLevel, 0, 0, 0x00C80000, 16},
        {16, 200 * kLevel, 0, 0, 25u << 10, 16},  // a whole level: no entry reaches the next
        {16, 0, 100 * kLevel, 0, 13u << 5, 8},    // 12.5 levels: the entries of 0x80000 and above round up
        {16, 0, 100 * kLevel, 0, 12u << 5, 8},
        // Float white is 2^25 and extrapolation may go negative: channels clamp, never spill into their neighbours.
        {32, 1 << 25, 1 << 25, 1 << 25, 0x00FFFFFF, 16},
        {32, -5 * kLevel, 7 * kLevel, -1, 0x00000700, 16},
        {16, 1 << 25, 1 << 25, 1 << 25, 0x7FFF, 16},
        {16, 254 * kLevel, 254 * kLevel, 254 * kLevel, 0x7FFF, 16},  // packed white, remapped to 254
        {16, -kLevel, 0, 0, 0, 16},
    };
    for (const Case& c : cases) {
        GouraudDrawing d(c.depth);
        d.Colour(c.r, c.g, c.b);
        d.Draw(0, 8);
        EXPECT_EQ(d.Count(c.pixel), c.count) << c.depth << " " << std::hex << c.r << " " << c.g << " " << c.b;
        EXPECT_TRUE(d.target.GuardsIntact());
    }
}

TEST(GouraudSpans, SixteenBitLevelsGoWhereTheLayoutPutsThem) {
    struct Case {
        int r, g, b;
        uint32_t white, red;
    } cases[] = {
        {5, 5, 5, 0x7FFF, 0x7C00},
        {5, 6, 5, 0xFFDF, 0xF800},  // the lowest bit of the six-bit green stays 0
        {6, 5, 5, 0xFBFF, 0xF800},
        {5, 5, 6, 0xFFFE, 0xF800},
    };
    for (const Case& c : cases) {
        Layout layout(c.r, c.g, c.b);
        GouraudDrawing d(16);
        d.Colour(1 << 25, 1 << 25, 1 << 25);
        d.Draw(0, 4, 0, 2);
        d.Colour(1 << 25, 0, 0);
        d.Draw(4, 8, 0, 2, 1);
        EXPECT_EQ(d.target.Pixel(1, 1), c.white) << c.r << c.g << c.b;
        EXPECT_EQ(d.target.Pixel(5, 0), c.red) << c.r << c.g << c.b;
    }
}

TEST(GouraudSpans, ColourStepsAcrossTheSpanFromThePlane) {
    GouraudDrawing d(32, 2);
    d.scanner.mPlaneX = 2;
    d.Colour(10 * kLevel, 0, 250 * kLevel);
    d.scanner.mDrDx = 10 * kLevel;
    d.scanner.mDbDx = -100 * kLevel;  // runs below 0 from x = 5: clamped
    d.scanner.mDgDy = kLevel;
    d.Draw(0, 8, 0, 2);
    const uint32_t expected[] = {0x0000FF, 0x0000FF, 0x0A00FA, 0x140096, 0x1E0032, 0x280000};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(d.target.Pixel(x, 0), expected[x]) << x;
    EXPECT_EQ(d.target.Pixel(2, 1), 0x000A01FAu);
}

TEST(GouraudSpans, OpacityDepthAndTheScreenDoorFollowTheSlot) {
    struct Case {
        int depth;
        uint32_t flags;
        int32_t alpha;
        uint32_t old, source;  // the pixel before, and the colour drawn (packed for the depth)
        uint32_t result;
        bool depthWritten;
    } cases[] = {
        {32, 14, 128, 0x00646464, 0x00C8C8C8, 0x00969696, true},  // 100 toward 200 by half
        {32, 14, 128, 0x00C8C8C8, 0x00646464, 0x00969696, true},
        {32, 2, 1, 0x00FFFFFF, 0, 0x00FEFEFE, false},
        {32, 10, 0, 0x00123456, 0x00FFFFFF, 0x00123456, true},    // alpha 0 still writes depth
        {32, 14, 255, 0x00123456, 0x00C8C8C8, 0x00C8C8C8, true},  // blend set, written unblended
        {32, 14, 254, 0x00000000, 0x00C8C8C8, 0x00C6C6C6, true},
        {32, 0x1E, 0, 0x00123456, 0x00FFFFFF, 0x00123456, false},   // screen door at 0: nothing at all
        {32, 0x1E, 255, 0x00123456, 0x00C8C8C8, 0x00C8C8C8, true},  // every entry lies below 255 << 12
        {32, 12, 128, 0x00123456, 0x00C8C8C8, 0x00123456, true},    // depth only
        {32, 4, 256, 0x00123456, 0x00C8C8C8, 0x00123456, false},    // a test alone draws nothing
    };
    for (const Case& c : cases) {
        GouraudDrawing d(c.depth, c.flags, c.alpha);
        d.target.Fill(c.old);
        d.Colour(int32_t(((c.source >> 16) & 255) << 17), int32_t(((c.source >> 8) & 255) << 17),
                 int32_t((c.source & 255) << 17));
        d.Draw(0, 8, 0, 4, 77);
        EXPECT_EQ(d.target.Pixel(3, 2), c.result) << c.flags << " " << c.alpha;
        EXPECT_EQ(d.target.ZBuffer()[2 * 8 + 3] == 77, c.depthWritten) << c.flags << " " << c.alpha;
    }
}

TEST(GouraudSpans, EqualDepthPassesSoTheLaterOfTwoCoplanarPolygonsWins) {
    GouraudDrawing d(32);
    d.Colour(10 * kLevel, 0, 0);
    d.Draw(0, 8, 0, 4, 500);
    d.Colour(20 * kLevel, 0, 0);
    d.Draw(0, 8, 0, 4, 500);
    EXPECT_EQ(d.target.Pixel(4, 1), 0x00140000u);
    d.Colour(30 * kLevel, 0, 0);
    d.Draw(0, 8, 0, 4, 499);
    EXPECT_EQ(d.target.Pixel(4, 1), 0x00140000u);
}

TEST(GouraudSpans, SixteenBitBlendWeighsByTheDitheredWeight) {
    // Alpha 254 gives weight 32 wherever the offset is 2 or more: the pixel becomes the colour there, and 31
    // elsewhere, which brings black only to 30 of white's 31.
    GouraudDrawing d(16, 2, 254);
    d.Colour(255 * kLevel, 255 * kLevel, 255 * kLevel);
    d.Draw(0, 8);
    int exact = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t offset = gPB_QDitherMatrix[y][x] >> 5;
            EXPECT_EQ(d.target.Pixel(x, y), offset >= 2 ? 0x7FFFu : 0x7BDEu) << x << " " << y;
            exact += d.target.Pixel(x, y) == 0x7FFF;
        }
    EXPECT_EQ(exact, 12);
}

TEST(GouraudSpans, AScannedTriangleShadesFromItsCornersWithinItsBucket) {
    // Float colours, 1.0 as full: white at the corners must not turn into its neighbours' bits.
    for (int depth : {32, 16}) {
        GuardedBucket target(64, 64, depth, depth == 32);
        CPB_ScannerGouraud scanner;
        scanner.SetBucket(&target.Bucket());
        scanner.SetClipRect(nullptr);
        scanner.mZBuffer = target.ZBuffer();
        scanner.UpdateScanner();
        const CPB_Point3d points[] = {{-10, -10, 0.5f}, {80, 0, 0.5f}, {0, 80, 0.5f}};
        const CPB_Point3d white[] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
        const unsigned indices[] = {0, 1, 2};
        scanner.ScanPlane(points, white, indices, nullptr, 3);
        EXPECT_EQ(target.Pixel(30, 30), depth == 32 ? 0x00FFFFFFu : 0x7FFFu) << depth;
        const CPB_Point3d colours[] = {{1, 1, 1}, {1, 0, 0}, {0, 0, 1}};
        scanner.mZTranslate = 1;  // nearer than the first
        scanner.ScanPlane(points, colours, indices, nullptr, 3);
        EXPECT_TRUE(target.GuardsIntact());
        const uint32_t nearRed = target.Pixel(60, 1), nearBlue = target.Pixel(1, 60);
        if (depth == 32) {
            EXPECT_GT(nearRed >> 16, 200u);
            EXPECT_LT(nearRed & 0xFF, 60u);
            EXPECT_GT(nearBlue & 0xFF, 200u);
            EXPECT_LT(nearBlue >> 16, 60u);
        } else {
            EXPECT_GT(nearRed >> 10, 25u);
            EXPECT_GT(nearBlue & 31, 25u);
        }
        EXPECT_EQ(target.Pixel(63, 63), 0u);  // outside the triangle
    }
}

TEST(SpanBlends, TwoLaneBlendsAreExactPerFieldInEveryLayout) {
    std::mt19937 rng(27);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t d = rng(), s = rng(), a = rng() % 256;
        const uint32_t blended = PB_Blend32(d, s, a);
        for (int shift = 0; shift < 32; shift += 8) {
            const int32_t db = (d >> shift) & 255, sb = (s >> shift) & 255;
            const int32_t expected = db + int32_t(std::floor(double(sb - db) * a / 256));
            ASSERT_EQ(int32_t((blended >> shift) & 255), expected) << std::hex << d << " " << s << " " << a;
        }
    }
    struct Fields {
        int r, g, b;
    } layouts[] = {{5, 5, 5}, {5, 6, 5}, {6, 5, 5}, {5, 5, 6}};
    for (const Fields& f : layouts) {
        Layout layout(f.r, f.g, f.b);
        // The fields from the bottom, and in 5-5-5 the spare top bit as a field of its own.
        const int widths[] = {f.b, f.g, f.r, 16 - f.r - f.g - f.b};
        for (int i = 0; i < 20000; ++i) {
            const uint32_t d = rng() & 0xFFFF, s = rng() & 0xFFFF, w = rng() % 33;
            const uint32_t blended = PB_Blend16(d, s, w, uint32_t(grbmask16));
            ASSERT_EQ(blended >> 16, 0u);
            int at = 0;
            for (int width : widths) {
                const int32_t mask = (1 << width) - 1;
                const int32_t df = (d >> at) & mask, sf = (s >> at) & mask;
                const int32_t expected = df + int32_t(std::floor(double(sf - df) * w / 32));
                ASSERT_EQ(int32_t((blended >> at) & mask), expected)
                    << f.r << f.g << f.b << " " << std::hex << d << " " << s << " " << w;
                at += width;
            }
        }
    }
}

}  // namespace
