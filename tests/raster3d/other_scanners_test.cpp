/*
 * Draws polygons with the intensity, sketch, plane, pick and environment scanners into small
 * buckets and checks the pixels, spans, hits or depths that result. Guards round the pixels show
 * stray writes, and a separate geometric reference supplies the expected coverage. A scanner gets
 * its bucket, clip rectangle and depth buffer before it scans; its span procedures follow from
 * that setup, or are replaced by a counting one to see whether a scan gets that far. The 16-bit
 * colour layout and the call counter are global, so their users reset them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "media/support/pb_numeric.h"
#include "media/support/pb_offscreen.h"
#include "raster3d/pb_scanner_env.h"
#include "raster3d/pb_scanner_intensity.h"
#include "raster3d/pb_scanner_pick.h"
#include "raster3d/pb_scanner_plane.h"
#include "tests/raster3d/support/guarded_bucket.h"
#include "tests/raster3d/support/reference_coverage.h"

namespace {

/// A ramp whose every entry is its own index plus one, so that a drawn pixel tells its index and is never 0.
struct Ramps {
    uint32_t r32[512];
    uint16_t r16[512];
    Ramps() {
        for (int i = 0; i < 512; ++i) {
            r32[i] = uint32_t(i + 1);
            r16[i] = uint16_t(i + 1);
        }
    }
};

// Readies a scanner in a fixed order, with UpdateScanner last, once the bucket, clip and depth
// buffer it works from are in place. A test that wants its own clip rectangle sets it after this
// call, which passes a null one.
template <class Scanner>
void Attach(Scanner& s, GuardedBucket& target, bool depth) {
    s.SetBucket(&target.Bucket());
    s.SetClipRect(nullptr);
    s.mZBuffer = depth ? target.ZBuffer() : nullptr;
    s.UpdateScanner();
}

// Gives each corner the same intensity, so one ramp entry or tone fills the polygon: 0.5 draws
// ramp index 256, whose pixel is 257.
void DrawIntensity(CPB_ScannerIntensity& s, const std::vector<CPB_Point3d>& poly, float intensity) {
    const std::vector<unsigned> idx = Identity(poly.size());
    const std::vector<float> values(poly.size(), intensity);
    s.ScanPlane(poly.data(), values.data(), idx.data(), nullptr, unsigned(poly.size()));
}

/// What each scanner drew on a fresh bucket, as a coverage mask: pixels, or spans for the coverage pass.
enum class Kind { kIntensity, kSketch, kPlane, kSpans, kShadow };

// Runs one scanner over one polygon and returns a row-major mask of 48 x 40 entries. `used`
// receives the clip rectangle the scanner ended up with, not the one asked for, so that the
// reference can be cut by the same bounds.
std::vector<bool> Drawn(Kind kind, const std::vector<CPB_Point3d>& poly, const CPB_Rect& clip, CPB_Rect* used,
                        bool topDown, bool* guardsIntact) {
    constexpr int kW = 48, kH = 40;
    GuardedBucket target(kW, kH, 32, topDown);
    std::vector<bool> mask(size_t(kW) * kH, false);
    const std::vector<unsigned> idx = Identity(poly.size());
    Ramps ramps;
    // Takes a nonzero pixel as drawn, which holds because the colours used below are not 0: ramp
    // entries start at 1, the sketch tones are 7 and the plane's colour is mid-grey.
    auto drawnPixels = [&] {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                mask[size_t(y) * kW + x] = target.Pixel(x, y) != 0;
    };
    switch (kind) {
        case Kind::kIntensity:
        case Kind::kSketch: {
            CPB_ScannerIntensity intensity;
            CPB_ScannerSketch sketch;
            CPB_ScannerIntensity& s = kind == Kind::kSketch ? sketch : intensity;
            Attach(s, target, true);
            s.SetClipRect(clip);
            s.mRamp32 = ramps.r32;
            // The intensity 0.3 falls in the second tone, 0.25 up to 0.5; one nonzero value for
            // all three keeps the mask from depending on which is picked.
            sketch.mSketchColor0 = sketch.mSketchColor1 = sketch.mSketchColor2 = 7;
            DrawIntensity(s, poly, 0.3f);
            *used = s.GetClipRect();
            drawnPixels();
            break;
        }
        case Kind::kPlane: {
            CPB_Scanner3d s;
            // The clip goes in before the bucket, since SetBucket cuts the rectangle already there
            // and does not widen it.
            s.mClipRect = clip;
            s.SetBucket(&target.Bucket());
            s.SetZBuffer(target.ZBuffer());
            const std::vector<CPB_Point3d> colors(poly.size(), CPB_Point3d{0.5f, 0.5f, 0.5f});
            s.ScanPlane(poly.data(), colors.data(), idx.data(), unsigned(poly.size()));
            *used = s.mClipRect;
            drawnPixels();
            break;
        }
        case Kind::kSpans: {
            CPB_ScannerPick s;
            s.mPickMode = CPB_ScannerPick::kModeSpans;
            Attach(s, target, true);
            s.SetClipRect(clip);
            // The row range starts inside out, top at 40 and bottom at 0, so the first span sets
            // both ends. If the clip leaves nothing, the loop below visits no rows and the mask
            // stays false.
            s.mSpanTop = kH;
            s.mSpanBottom = 0;
            s.ScanPlane(poly.data(), idx.data(), unsigned(poly.size()), 0);
            *used = s.GetClipRect();
            for (int y = s.mSpanTop; y < s.mSpanBottom; ++y)
                for (int x = s.mSpans[y].xStart; x < s.mSpans[y].xEnd; ++x)
                    mask[size_t(y) * kW + x] = true;
            break;
        }
        case Kind::kShadow: {
            // A shadow pixel is two depths, 8 bytes, hence the doubled storage and the row stride
            // of kW * 8. INT32_MIN marks a pixel that no polygon has reached.
            std::vector<int32_t> storage(size_t(kW) * kH * 2, INT32_MIN);
            CPB_PixelBucket shadow;
            PB_DescribeBucket(&shadow, reinterpret_cast<uint8_t*>(storage.data()), kW * 8, kW, -kH, 64, 64, 8, false,
                              0);
            CPB_ScannerPick s;
            s.mPickMode = CPB_ScannerPick::kModeShadow;
            s.mShadowBuffer = &shadow;
            Attach(s, target, true);
            s.SetClipRect(clip);
            s.ScanPlane(poly.data(), idx.data(), unsigned(poly.size()), 0);
            *used = s.GetClipRect();
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    mask[size_t(y) * kW + x] =
                        reinterpret_cast<int32_t*>(shadow.mRow0 + y * shadow.mRowStride)[2 * x] != INT32_MIN;
            break;
        }
    }
    *guardsIntact = target.GuardsIntact();
    return mask;
}

}  // namespace

TEST(OtherScanners, CoverageOfRandomConvexPolygonsLeavesOutTheLeftEdge) {
    const Kind kinds[] = {Kind::kIntensity, Kind::kSketch, Kind::kPlane, Kind::kSpans, Kind::kShadow};
    for (Kind kind : kinds) {
        std::mt19937 rng(260 + int(kind));
        int compared = 0, nearEdge = 0, covered = 0;
        for (int trial = 0; trial < 150; ++trial) {
            std::uniform_int_distribution<int> coord(-8, 52);
            // Corners from -8 to 52 give rectangles that stick out of the 48 x 40 bucket, and some
            // with left past right. One trial in three uses the whole bucket instead.
            CPB_Rect clip{coord(rng), coord(rng), coord(rng), coord(rng)};
            if (trial % 3 == 0)
                clip = {0, 0, 48, 40};
            // One depth, so that no plane extrapolated from three nearly collinear corners fails the depth test.
            std::vector<CPB_Point3d> poly = RandomConvex(rng, 48);
            for (CPB_Point3d& v : poly)
                v.z = 0.5f;
            CPB_Rect used;
            bool guards = false;
            const std::vector<bool> mask = Drawn(kind, poly, clip, &used, trial % 2 == 0, &guards);
            ASSERT_TRUE(guards) << int(kind) << " trial " << trial;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 48; ++x) {
                    const ReferenceCoverage ref = ReferenceAt(poly, used, x, y, false);
                    // This close to an edge the scanner and the reference may round apart, so such
                    // pixels are counted and not compared.
                    if (ref.margin < 0.02) {
                        ++nearEdge;
                        continue;
                    }
                    ++compared;
                    covered += ref.covered;
                    ASSERT_EQ(mask[size_t(y) * 48 + x], ref.covered)
                        << int(kind) << " trial " << trial << " pixel " << x << "," << y;
                }
        }
        // Keeps the comparison from going hollow: of the 150 * 48 * 40 = 288,000 pixels looked at
        // for a kind, those skipped near an edge must stay under 1/200 of those compared, and
        // those covered must exceed 1/50.
        EXPECT_LT(nearEdge, compared / 200) << int(kind);
        EXPECT_GT(covered, compared / 50) << int(kind);
    }
}

TEST(OtherScanners, APixelCentreOnTheLeftEdgeIsLeftOut) {
    // Vertical sides at x = 2.5 and 5.5: pixel 2's centre lies on the left one and is not drawn; pixel 5's, on
    // the right one, is.
    const std::vector<CPB_Point3d> quad = {{2.5f, 0, 0.5f}, {5.5f, 0, 0.5f}, {5.5f, 4, 0.5f}, {2.5f, 4, 0.5f}};
    for (Kind kind : {Kind::kIntensity, Kind::kSketch, Kind::kPlane, Kind::kSpans, Kind::kShadow}) {
        CPB_Rect used;
        bool guards = false;
        const std::vector<bool> mask = Drawn(kind, quad, {0, 0, 48, 40}, &used, true, &guards);
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(mask[2 * 48 + x], x >= 3 && x <= 5) << int(kind) << " " << x;
    }
}

TEST(OtherScanners, GuardsSurviveWildVerticesAndEveryClip) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(-40, 72);
    Ramps ramps;
    for (int depth : {16, 32})
        for (bool topDown : {true, false})
            for (bool withDepth : {false, true}) {
                GuardedBucket target(33, 21, depth, topDown);
                std::vector<int32_t> storage(33 * 21 * 2, 0);
                CPB_PixelBucket shadow;
                // A shadow buffer smaller than the destination: the shadow pass keeps to it.
                PB_DescribeBucket(&shadow, reinterpret_cast<uint8_t*>(storage.data()), 20 * 8, 20, 15, 64, 64, 8, false,
                                  0);
                CPB_ScannerIntensity intensity;
                CPB_ScannerSketch sketch;
                CPB_ScannerPick pick0, pick1, pick2;
                CPB_Scanner3d plane;
                pick0.mPickMode = CPB_ScannerPick::kModeSpans;
                pick2.mPickMode = CPB_ScannerPick::kModeShadow;
                pick1.mPickPixels = withDepth;
                pick2.mShadowBuffer = &shadow;
                CPB_Scanner* scanners[] = {&intensity, &sketch, &pick0, &pick1, &pick2};
                for (CPB_Scanner* s : scanners)
                    Attach(*s, target, withDepth);
                intensity.mRamp32 = sketch.mRamp32 = ramps.r32;
                intensity.mRamp16 = sketch.mRamp16 = ramps.r16;
                // The plane scanner draws for the flag words 14 and 2; here 14 goes with the runs
                // that use depth.
                plane.mDrawFlags = withDepth ? 14 : 2;
                plane.SetZBuffer(target.ZBuffer());
                for (int i = 0; i < 30; ++i) {
                    const CPB_Rect clip{coord(rng), coord(rng), coord(rng), coord(rng)};
                    for (CPB_Scanner* s : scanners)
                        s->SetClipRect(clip);
                    // Set anew in each round and then cut by SetBucket, since otherwise the plane
                    // scanner would keep a rectangle that reaches outside the bucket.
                    plane.mClipRect = clip;
                    plane.SetBucket(&target.Bucket());
                    std::vector<CPB_Point3d> poly = RandomConvex(rng, 33);
                    MakeWild(poly, rng);
                    std::vector<float> intensities;
                    for (size_t k = 0; k < poly.size(); ++k)
                        intensities.push_back(rng() % 3 == 0 ? WildValue(rng) : 0.5f);
                    const std::vector<unsigned> idx = Identity(poly.size());
                    const unsigned n = unsigned(poly.size());
                    intensity.ScanPlane(poly.data(), intensities.data(), idx.data(), nullptr, n);
                    sketch.ScanPlane_NP(poly.data(), intensities.data(), idx.data(), nullptr, n);
                    pick0.mSpanTop = 21;
                    pick0.mSpanBottom = 0;
                    for (CPB_ScannerPick* p : {&pick0, &pick1, &pick2})
                        p->ScanPlane(poly.data(), idx.data(), n, 0);
                    const std::vector<CPB_Point3d> colors(poly.size(), CPB_Point3d{0.2f, 0.4f, 0.6f});
                    if (depth == 32)
                        plane.ScanPlane(poly.data(), colors.data(), idx.data(), n);
                }
                ASSERT_TRUE(target.GuardsIntact()) << depth << " " << topDown << " " << withDepth;
                // Past the 20 x 15 pixels of the shadow buffer nothing was written.
                for (size_t k = 20 * 15 * 2; k < storage.size(); ++k)
                    ASSERT_EQ(storage[k], 0) << k;
            }
}

TEST(OtherScanners, ATwoCornerPolygonReadsOnlyItsTwoCorners) {
    // Its two edges cover lines, but the planes must not reach for a third corner past the lists.
    GuardedBucket target(16, 16, 32);
    const std::vector<CPB_Point3d> points{{2, 1, 0.5f}, {9, 14, 0.5f}};
    // Exactly two indices: a scan that looked up a third corner would read past the end of this
    // vector.
    const std::vector<unsigned> idx{0, 1};
    const std::vector<float> intensities{0.5f, 0.5f};
    Ramps ramps;
    CPB_ScannerIntensity intensity;
    CPB_ScannerSketch sketch;
    CPB_ScannerPick pick;
    CPB_Scanner flat;
    for (CPB_ScannerIntensity* s : {&intensity, static_cast<CPB_ScannerIntensity*>(&sketch)}) {
        Attach(*s, target, true);
        s->mRamp32 = ramps.r32;
        s->ScanPlane(points.data(), intensities.data(), idx.data(), nullptr, 2);
    }
    for (CPB_Scanner* s : {static_cast<CPB_Scanner*>(&pick), &flat}) {
        Attach(*s, target, true);
        s->ScanPlane(points.data(), idx.data(), 2, 0xFFFFFFFF);
    }
    EXPECT_TRUE(target.GuardsIntact());
}

TEST(OtherScanners, TheValuesTheScannersAreGiven) {
    // Intensity to ramp index, clamped into the ramp.
    struct Ramp {
        float intensity;
        int index;
    } ramp[] = {{0.5f, 256}, {0.0f, 0}, {0.998f, 510}, {1.0f, 511}, {1.5f, 511}, {-0.2f, 0}};
    // Intensity is fixed point with 1.0 at 2^25, and 512 indices span that range. 0.5 gives 256
    // and 0.998 gives 510.98, cut to 510; 1.0 would give 512 and is held at 511, and -0.2 is held
    // at 0.
    for (const Ramp& r : ramp)
        EXPECT_EQ(CPB_ScannerIntensity::RampIndex(int32_t(r.intensity * 33554432.0f)), r.index) << r.intensity;

    // Sketch tones without tiles.
    CPB_ScannerSketch sketch;
    sketch.mSketchColor0 = 0x11;
    sketch.mSketchColor1 = 0x22;
    sketch.mSketchColor2 = 0x33;
    struct Tone {
        // The tones split the range at 0.25 and 0.5, and from 0.78125 on the result is white
        // whatever the tones are. A negative intensity takes the third tone, not the first.
        float intensity;
        uint32_t tone;
    } tones[] = {{0.0f, 0x11}, {0.2499f, 0x11}, {0.25f, 0x22},        {0.4999f, 0x22},
                 {0.5f, 0x33}, {0.78f, 0x33},   {0.78125f, 0xFFFFFF}, {-0.1f, 0x33}};
    for (const Tone& t : tones)
        EXPECT_EQ(sketch.Tone(int32_t(t.intensity * 33554432.0f)), t.tone) << t.intensity;
    // Hatched: a dark pixel under a first-tile byte of 128 gets half of every byte of the dark colour.
    sketch.mSketchColor0 = 0xFF8041C3;
    // Halves round down byte by byte: 0xFF to 0x7F, 0x80 to 0x40, 0x41 to 0x20, 0xC3 to 0x61. The
    // two ends are exact: 0 gives 0, and 255 gives the colour unchanged.
    EXPECT_EQ(sketch.HatchedTone(0, 128, 0, 0), 0x7F402061u);
    EXPECT_EQ(sketch.HatchedTone(0, 0, 0, 0), 0u);
    EXPECT_EQ(sketch.HatchedTone(0, 255, 0, 0), 0xFF8041C3u);
    EXPECT_EQ(Lame_ChopRedToAlpha(0x00AB1234, 0), 0xAB000000u);

    // The environment tint.
    CPB_ScannerEnv env;
    EXPECT_EQ(env.mEnvR, 255);
    EXPECT_EQ(env.mEnvG, 128);
    EXPECT_EQ(env.mEnvB, 204);
    // The 16-bit tint keeps the top five bits of each byte, shifted up by 8: 255 gives 31, 128
    // gives 16 and 204 gives 25. Green's half is 16 / 2 = 8.
    EXPECT_EQ(env.mEnvR16, 31 << 8);
    EXPECT_EQ(env.mEnvG16, 16 << 8);
    EXPECT_EQ(env.mEnvB16, 25 << 8);
    EXPECT_EQ(env.mEnvG16Half, 8 << 8);
    // Components are clamped to 0 to 1 and then scaled: -0.5 gives 0, 2.0 gives 255, and 0.25 *
    // 255 = 63.75 rounds to 64. A null colour leaves the tint as it was.
    const CPB_Point3d odd{-0.5f, 2.0f, 0.25f};
    env.SetColor(&odd);
    EXPECT_EQ(env.mEnvR, 0);
    EXPECT_EQ(env.mEnvG, 255);
    EXPECT_EQ(env.mEnvB, 64);
    env.SetColor(nullptr);
    EXPECT_EQ(env.mEnvB, 64);

    // The plane scanner's texture units.
    CPB_Scanner3d plane;
    GuardedBucket texture(256, 256, 32);
    plane.SetTexture(&texture.Bucket());
    EXPECT_EQ(plane.mTexMaskU, 255);
    EXPECT_EQ(plane.mTexMaskV, 255);
    EXPECT_FLOAT_EQ(plane.mTexUnitsU, 63.75f);
}

TEST(OtherScanners, IntensityAndSketchDepthTestsAreStrict) {
    GuardedBucket target(16, 16, 32);
    Ramps ramps;
    const std::vector<CPB_Point3d> tri = {{1, 1, 0.5f}, {15, 2, 0.5f}, {4, 14, 0.5f}};
    for (bool isSketch : {false, true}) {
        target.Fill(0);
        // Bytes of 0x80 make each depth 0x80808080, a large negative number. Larger depths are
        // nearer, so the first draw passes.
        std::memset(target.ZBuffer(), 0x80, 16 * 16 * 4);
        CPB_ScannerIntensity intensity;
        CPB_ScannerSketch sketch;
        CPB_ScannerIntensity& s = isSketch ? sketch : intensity;
        Attach(s, target, true);
        s.mRamp32 = ramps.r32;
        sketch.mSketchColor0 = 0x55;
        DrawIntensity(s, tri, 0.1f);
        EXPECT_NE(target.Pixel(6, 6), 0u);
        // Again at the same depth, brighter: the strict test leaves every pixel as it was.
        target.Fill(0);
        // The colours were cleared but the depths kept, so if equal depths passed, the intensity
        // scanner would leave 308 here: index 307, plus one.
        DrawIntensity(s, tri, 0.6f);
        EXPECT_EQ(target.Pixel(6, 6), 0u) << isSketch;
    }
    // Without a depth buffer the intensity scanner draws and the sketch scanner does not.
    for (bool isSketch : {false, true}) {
        target.Fill(0);
        CPB_ScannerIntensity intensity;
        CPB_ScannerSketch sketch;
        CPB_ScannerIntensity& s = isSketch ? sketch : intensity;
        Attach(s, target, false);
        s.mRamp32 = ramps.r32;
        sketch.mSketchColor0 = 0x55;
        DrawIntensity(s, tri, 0.5f);
        EXPECT_EQ(target.Pixel(6, 6), isSketch ? 0u : 257u);
    }
}

TEST(OtherScanners, SketchWhiteFollowsTheSixteenBitLayout) {
    Ramps ramps;
    for (int green : {5, 6}) {
        // The layout must be set before the scanner draws. 0.9 is above 0.78125, so the pixel is
        // that layout's white: 15 bits set with five green bits; with six, red 31, green 62 and
        // blue 31, the lowest green bit staying clear.
        PB_Set16BitShifts(5, green, 5);
        GuardedBucket target(16, 16, 16);
        CPB_ScannerSketch s;
        Attach(s, target, true);
        s.mRamp16 = ramps.r16;
        DrawIntensity(s, {{1, 1, 0.5f}, {15, 2, 0.5f}, {4, 14, 0.5f}}, 0.9f);
        EXPECT_EQ(target.Pixel(6, 6), green == 5 ? 0x7FFFu : 0xFFDFu);
    }
    // The layout outlives the test, so 5-5-5 is put back for later ones. EXPECT does not return
    // early, so a failed comparison still reaches this line.
    PB_Set16BitShifts(5, 5, 5);
}

TEST(PickScanner, RecordsHitsSpansAndShadows) {
    GuardedBucket target(32, 32, 32);
    const std::vector<CPB_Point3d> tri = {{4, 4, 0.25f}, {20, 6, 0.25f}, {8, 20, 0.25f}};
    const std::vector<unsigned> idx = Identity(3);

    // One hit a call of the span procedure, hidden or not.
    CPB_ScannerPick pick;
    Attach(pick, target, true);
    pick.mPickID = 77;
    // INT32_MAX is the nearest depth there is, so the triangle is hidden throughout; the hits
    // below show that this mode records it all the same.
    std::fill_n(target.ZBuffer(), 32 * 32, INT32_MAX);
    pick.ScanPlane(tri.data(), idx.data(), 3, 0);
    ASSERT_GE(pick.mHits.Count(), 1);
    EXPECT_EQ(pick.mHits[0].id, 77u);
    EXPECT_EQ(pick.mHits[0].y, 4);
    // A triangle too small to reach a pixel centre is hit at its first vertex.
    const int before = pick.mHits.Count();
    // The corners lie between 10.1 and 10.2, short of the pixel centre at 10.5. The hit takes the
    // first vertex, with x cut to 10 and z in fixed point with 1.0 at 2^27: 0.5 gives 67,108,864.
    const std::vector<CPB_Point3d> speck = {{10.1f, 10.1f, 0.5f}, {10.2f, 10.1f, 0.5f}, {10.1f, 10.2f, 0.5f}};
    pick.ScanPlane(speck.data(), idx.data(), 3, 0);
    ASSERT_EQ(pick.mHits.Count(), before + 1);
    EXPECT_EQ(pick.mHits[before].x, 10);
    EXPECT_EQ(pick.mHits[before].z, int32_t(0.5f * 134217728.0f));

    // Every visible pixel, once.
    CPB_ScannerPick pixels;
    Attach(pixels, target, true);
    pixels.mPickPixels = true;
    // Starts from the farthest depth, so the first pass finds the whole triangle visible. The
    // second pass, at an equal depth, must add no hits.
    std::fill_n(target.ZBuffer(), 32 * 32, INT32_MIN);
    pixels.ScanPlane(tri.data(), idx.data(), 3, 0);
    const int first = pixels.mPixelHits.Count();
    EXPECT_GT(first, 50);
    pixels.ScanPlane(tri.data(), idx.data(), 3, 0);
    EXPECT_EQ(pixels.mPixelHits.Count(), first);

    // Coverage spans only grow: a polygon higher up keeps the spans of one lower down.
    CPB_ScannerPick spans;
    spans.mPickMode = CPB_ScannerPick::kModeSpans;
    Attach(spans, target, false);
    spans.mSpanTop = 32;
    spans.mSpanBottom = 0;
    const std::vector<CPB_Point3d> low = {{2, 22, 0}, {12, 22, 0}, {12, 30, 0}, {2, 30, 0}};
    const std::vector<CPB_Point3d> high = {{5, 2, 0}, {9, 2, 0}, {9, 6, 0}, {5, 6, 0}};
    const std::vector<unsigned> quad = Identity(4);
    spans.ScanPlane(low.data(), quad.data(), 4, 0);
    spans.ScanPlane(high.data(), quad.data(), 4, 0);
    // One entry for each row from 0 to 29, the last that the lower quad covers; drawing the higher
    // quad afterwards must not cut the list to its own 6 rows. Row 10 lies between the quads and
    // keeps xEnd 0, an empty span.
    EXPECT_EQ(spans.mSpans.Count(), 30);
    EXPECT_EQ(spans.mSpans[25].xStart, 2);
    EXPECT_EQ(spans.mSpans[25].xEnd, 12);
    EXPECT_EQ(spans.mSpans[3].xStart, 5);
    EXPECT_EQ(spans.mSpans[10].xEnd, 0);
    EXPECT_EQ(spans.mSpanTop, 2);
    EXPECT_EQ(spans.mSpanBottom, 30);

    // The shadow buffer keeps the nearest depth and the nearest behind it.
    int32_t pair[2] = {INT32_MIN, INT32_MIN};
    CPB_PixelBucket shadow;
    PB_DescribeBucket(&shadow, reinterpret_cast<uint8_t*>(pair), 8, 1, 1, 64, 64, 8, true, 0);
    CPB_ScannerPick shadows;
    shadows.mPickMode = CPB_ScannerPick::kModeShadow;
    shadows.mShadowBuffer = &shadow;
    Attach(shadows, target, false);
    struct Step {
        // Traced as nearest and second: 5 fills the first place; 9 takes it and pushes 5 down; 7
        // falls between and replaces 5; 9 again equals the nearest and changes nothing; 8 replaces
        // 7; 1 lies behind both and is dropped.
        float z;
        int32_t nearest, second;
    } steps[] = {{5, 5, INT32_MIN}, {9, 9, 5}, {7, 9, 7}, {9, 9, 7}, {8, 9, 8}, {1, 9, 8}};
    for (const Step& step : steps) {
        // Divides by the fixed-point scale, 2^27, so that the stored depth comes out as the small
        // whole number in the table.
        const float z = step.z / 134217728.0f;
        const std::vector<CPB_Point3d> cover = {{-1, -1, z}, {3, -1, z}, {3, 3, z}, {-1, 3, z}};
        shadows.ScanPlane(cover.data(), quad.data(), 4, 0);
        EXPECT_EQ(pair[0], step.nearest) << step.z;
        EXPECT_EQ(pair[1], step.second) << step.z;
    }
    // Without a shadow buffer the shadow pass draws nothing.
    shadows.mShadowBuffer = nullptr;
    // At 0.9 this square would be far nearer than 9, so an unchanged first depth shows that the
    // pass wrote nothing.
    const std::vector<CPB_Point3d> cover = {{-1, -1, 0.9f}, {3, -1, 0.9f}, {3, 3, 0.9f}, {-1, 3, 0.9f}};
    shadows.ScanPlane(cover.data(), quad.data(), 4, 0);
    EXPECT_EQ(pair[0], 9);
}

TEST(PickScanner, OneHitPickingStillAdvancesBothEdges) {
    GuardedBucket target(32, 32, 32);
    CPB_ScannerPick pick, spans;
    spans.mPickMode = CPB_ScannerPick::kModeSpans;
    Attach(pick, target, true);
    Attach(spans, target, true);
    const std::vector<CPB_Point3d> tri = {{4, 4, 0.25f}, {20, 6, 0.25f}, {8, 20, 0.25f}};
    const std::vector<unsigned> idx = Identity(3);
    // SetUpScanner prepares the edge positions that the span procedures step, so it has to come
    // before they are called by hand.
    for (CPB_ScannerPick* s : {&pick, &spans})
        ASSERT_EQ(s->SetUpScanner(tri.data(), idx.data(), 3), 3);
    // Both procedures get edges 0 and 1 and rows 6 to 12. Picking records a single hit, yet it
    // must leave the edges where the coverage procedure does, or the next pair of edges would
    // start from stale positions.
    CPB_ScannerPick::FlatScanProcID(&pick, 0, 1, 6, 12);
    CPB_ScannerPick::CheckScanProcID(&spans, 0, 1, 6, 12);
    for (int e = 0; e < 3; ++e)
        EXPECT_EQ(pick.mEdgeX[e], spans.mEdgeX[e]) << e;
    EXPECT_EQ(pick.mHits.Count(), 1);
}

namespace {

int gSpanCalls = 0;
// Counts a call and draws nothing; returning `end` reports the rows asked for as done.
int CountingSpan(CPB_Scanner*, unsigned, unsigned, int, int end) {
    ++gSpanCalls;
    return end;
}
// Serves as the update hook, so that an update does not replace the counting procedures with real
// ones.
int32_t KeepProcs(CPB_Scanner*) {
    return 1;
}

}  // namespace

TEST(EnvScanner, DrawsNothingWithoutTheMapsItsSpansRead) {
    GuardedBucket target(32, 32, 32), map(256, 256, 32), map8(256, 256, 8), small(16, 16, 32), texture(64, 64, 32);
    CPB_ScannerEnv env;
    env.SetBucket(&target.Bucket());
    env.SetClipRect(nullptr);
    env.mUpdateHook = KeepProcs;
    env.mScanProc = CountingSpan;
    env.mPerspectiveProc = env.mAffineProc = CountingSpan;
    const std::vector<CPB_Point3d> tri = {{4, 4, 0.5f}, {20, 6, 0.5f}, {8, 20, 0.5f}};
    const std::vector<CPB_Point2d> st = {{0.1f, 0.2f}, {0.5f, 0.3f}, {0.9f, 0.8f}};
    const std::vector<unsigned> idx = Identity(3);
    auto calls = [&](auto&& scan) {
        gSpanCalls = 0;
        scan();
        return gSpanCalls;
    };
    auto plain = [&] { env.ScanPlaneEnv(tri.data(), st.data(), idx.data(), nullptr, 3); };
    auto textured = [&] { env.ScanPlaneEnvUV(tri.data(), st.data(), st.data(), idx.data(), nullptr, nullptr, 3); };

    EXPECT_EQ(calls(plain), 0);  // no map
    env.SetEnvMap(&map8.Bucket());
    EXPECT_EQ(calls(plain), 0);  // not 32-bit
    env.SetEnvMap(&map.Bucket());
    // The shift is the base-two logarithm of the map's side: 256 is 2^8. Without a map it is 0, as
    // checked at the end.
    EXPECT_EQ(env.mEnvShift, 8);
    EXPECT_GT(calls(plain), 0);
    // The environment coordinates are the red and green planes; blue stays flat at 0.
    EXPECT_EQ(env.mB0, 0);
    EXPECT_EQ(env.mDbDx, 0);
    EXPECT_EQ(env.mDbDy, 0);

    EXPECT_EQ(calls(textured), 0);  // no texture
    env.SetTexture(&texture.Bucket(), 0);
    EXPECT_GT(calls(textured), 0);
    // A texture smaller than the masks it is read with draws nothing.
    env.mTexture = &small.Bucket();
    EXPECT_EQ(calls(textured), 0);
    env.SetTexture(&texture.Bucket(), 0);
    env.SetTexture(&small.Bucket(), 1);
    EXPECT_EQ(calls(textured), 0);  // the second texture is read with the first one's masks

    // The textured scan puts the plain procedure back.
    env.mTexture2 = nullptr;
    env.mScanProc = CPB_Scanner::ScanTwoEdgesNULL;
    textured();
    EXPECT_EQ(env.mScanProc, CPB_Scanner::ScanTwoEdgesNULL);
    env.SetEnvMap(nullptr);
    EXPECT_EQ(env.mEnvShift, 0);
}

TEST(EnvScanner, SelectionFillsAllThreeSlots) {
    GuardedBucket target(8, 8, 24);
    CPB_ScannerEnv env;
    env.SetBucket(&target.Bucket());
    for (bool alpha : {false, true})
        for (bool light : {false, true})
            for (bool bilinear : {false, true}) {
                env.mTexelAlpha = alpha;
                env.mLightMapped = light;
                env.mBilinear = bilinear;
                // Preset to a procedure that UpdateScanner would not choose, so a slot it passed
                // over would still hold CountingSpan. No hook is set here, so the real selection
                // runs.
                env.mScanProc = env.mPerspectiveProc = env.mAffineProc = CountingSpan;
                env.UpdateScanner();
                // A 24-bit destination has no environment spans: every slot draws nothing.
                EXPECT_EQ(env.mScanProc, LocalScanTwoEdgesNULL);
                EXPECT_EQ(env.mPerspectiveProc, LocalScanTwoEdgesNULL);
                EXPECT_EQ(env.mAffineProc, LocalScanTwoEdgesNULL);
            }
}

TEST(PlaneScanner, ShadesGouraudAndKeepsItsPlanesForTheUVScan) {
    GuardedBucket target(32, 32, 32);
    CPB_Scanner3d s;
    // A fresh scanner's clip rectangle is empty, and SetBucket only narrows it.
    s.SetBucket(&target.Bucket());
    const std::vector<CPB_Point3d> tri = {{2, 2, 0.5f}, {30, 3, 0.5f}, {6, 30, 0.5f}};
    const std::vector<CPB_Point3d> colors(3, CPB_Point3d{0.5f, 0.25f, 0.75f});
    const std::vector<unsigned> idx = Identity(3);
    s.ScanPlane(tri.data(), colors.data(), idx.data(), 3);
    EXPECT_EQ(target.Pixel(8, 8), 0u);
    s.mClipRect = {0, 0, 32, 32};
    s.SetZBuffer(target.ZBuffer());
    s.ScanPlane(tri.data(), colors.data(), idx.data(), 3);
    // Components are scaled by 256: 0.5 gives 0x80, 0.25 gives 0x40 and 0.75 gives 0xC0, with red
    // in the highest of the three bytes.
    EXPECT_EQ(target.Pixel(8, 8), 0x8040C0u);
    // Flag words other than 2 and 14 draw nothing.
    for (uint32_t flags : {6u, 10u, 0u}) {
        target.Fill(0);
        s.mDrawFlags = flags;
        s.ScanPlane(tri.data(), colors.data(), idx.data(), 3);
        EXPECT_EQ(target.Pixel(8, 8), 0u) << flags;
    }
    // The UV scan shades another triangle with the planes of the last one.
    target.Fill(0);
    s.mDrawFlags = 2;
    const std::vector<CPB_Point3d> other = {{20, 20, 0.5f}, {31, 20, 0.5f}, {20, 31, 0.5f}};
    // Nearly full red, to tell the two sources apart: had the scan used these colours, the pixel
    // would be close to 0xFD0000. A UV scan thus depends on an earlier ScanPlane call on the same
    // scanner.
    const std::vector<CPB_Point3d> red(3, CPB_Point3d{0.99f, 0, 0});
    s.ScanPlaneUV(other.data(), red.data(), nullptr, idx.data(), nullptr, 3);
    EXPECT_EQ(target.Pixel(22, 22), 0x8040C0u);
}
