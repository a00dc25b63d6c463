/*
 * Runs a table of pixel operations over pairs of awkward clip and argument rectangles, then draws
 * the light map with extreme settings, and after each call asks the guarded buckets whether their
 * borders survived. These two tests judge only where memory was written, not what was drawn or
 * returned. The last test does the opposite: it feeds bad transparencies and checks the return
 * value and the pixels. Effect objects are built anew for each run, so no setting carries over
 * from one run to the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "raster3d/pb_light_map.h"
#include "raster3d/pb_pixel_fx.h"
#include "tests/raster3d/support/guarded_bucket.h"

// Whatever rectangles the pixel effects are given, as clip, source or destination, they write only inside their
// buckets, in both row orders.

namespace {

// Each entry serves both as clip and as argument. They are chosen around the 13 x 9 destination:
// all of it, overlapping a corner, its last pixel alone, starting just past that pixel, empty at
// 5,5, and inverted at 8,6 to 2,1. The widest finite spans stay representable: INT_MAX / 2 -
// INT_MIN / 2 is 1073741823 + 1073741824, exactly INT_MAX, so one more column would overflow an
// int width.
const std::vector<CPB_Rect> kRects = {
    {0, 0, 13, 9},
    {-5, -5, 4, 3},
    {10, 7, 40, 30},
    {-1000000000, -1000000000, 1000000000, 1000000000},
    {12, 8, 13, 9},
    {13, 9, 20, 20},
    {-40000, 2, 40000, 5},
    {3, -70000, 9, 70000},
    {5, 5, 5, 5},
    {8, 6, 2, 1},
    {INT_MIN / 2, 0, INT_MAX / 2, 9},
    CPB_PixelFX::kNoClip,
};

// One row of the table. The depths choose the buckets that the test builds before calling run, so
// they must suit the effect called there. Fills get a source too, and its guards are checked as
// well.
struct Operation {
    const char* name;
    int dstDepth, srcDepth;
    std::function<void(CPB_PixelFX&, CPB_PixelBucket*, CPB_PixelBucket*, const CPB_Rect*)> run;
};

// Depends on both operands, so an effect that calls it needs the source and the destination pixel.
uint32_t Proc(uint32_t s, uint32_t d) {
    return s ^ d;
}

// Built once on the first call and returned by reference, so the lambdas are not rebuilt for each
// loop. A new effect is covered by adding a row here.
const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = {
        {"fill", 32, 32, [](CPB_PixelFX& fx, auto* d, auto*, auto* r) { fx.BucketFillRect(d, r, 0x80FFFFFF); }},
        {"colour fill", 32, 32, [](CPB_PixelFX& fx, auto* d, auto*, auto* r) { fx.BucketFillColorRect(d, r, 7); }},
        {"8-bit fill", 8, 8, [](CPB_PixelFX& fx, auto* d, auto*, auto* r) { fx.BucketFillRect(d, r, 0x77); }},
        {"16-bit fill", 16, 16, [](CPB_PixelFX& fx, auto* d, auto*, auto* r) { fx.BucketFillRect(d, r, 0x7777); }},
        {"invert", 32, 32, [](CPB_PixelFX& fx, auto* d, auto*, auto* r) { fx.BucketInvertRect(d, r, true, true); }},
        {"scroll", 32, 32, [](CPB_PixelFX& fx, auto* d, auto*, auto* r) { fx.BucketScrollRect(d, r, 3, -2); }},
        {"scroll far", 8, 8, [](CPB_PixelFX& fx, auto* d, auto*, auto* r) { fx.BucketScrollRect(d, r, -900, 4); }},
        {"blur", 32, 32, [](CPB_PixelFX& fx, auto* d, auto*, auto* r) { fx.BucketGauss32(d, r, 9); }},
        {"8-bit blur", 8, 8, [](CPB_PixelFX& fx, auto* d, auto*, auto* r) { fx.BucketGauss8(d, r, 2.5f); }},
        {"blit to rect", 32, 32,
         [](CPB_PixelFX& fx, auto* d, auto* s, auto* r) { fx.BucketBlit(d, r, s, nullptr, true, true); }},
        {"blit from rect", 32, 32,
         [](CPB_PixelFX& fx, auto* d, auto* s, auto* r) { fx.BucketBlit(d, nullptr, s, r, false, false); }},
        {"blit both", 32, 32,
         [](CPB_PixelFX& fx, auto* d, auto* s, auto* r) { fx.BucketBlit(d, r, s, r, true, false); }},
        {"blit 24 to 32", 32, 24, [](CPB_PixelFX& fx, auto* d, auto* s, auto* r) { fx.BucketBlit(d, r, s, r, 0, 0); }},
        {"blit 32 to 8", 8, 32, [](CPB_PixelFX& fx, auto* d, auto* s, auto* r) { fx.BucketBlit(d, r, s, r, 0, 0); }},
        {"blit 16", 16, 16, [](CPB_PixelFX& fx, auto* d, auto* s, auto* r) { fx.BucketBlit(d, r, s, nullptr, 0, 0); }},
        {"mask", 32, 8,
         [](CPB_PixelFX& fx, auto* d, auto* s, auto* r) { fx.BucketBlit32FromGray8(d, r, s, nullptr, 0xFF00FF00); }},
        {"mask at", 32, 8,
         [](CPB_PixelFX& fx, auto* d, auto* s, auto* r) {
             // This variant takes a point, so only the rectangle's corner matters. The entry at
             // 13,9 puts it just past the last pixel, 12,8.
             const CPB_Point at{r->left, r->top};
             fx.BucketBlit32FromGray8WNoResample(d, &at, s, nullptr, 0xFF00FF00);
         }},
        {"8-bit mask", 8, 8,
         [](CPB_PixelFX& fx, auto* d, auto* s, auto* r) { fx.BucketBlit8FromGray8(d, nullptr, s, r, 0xFF); }},
        {"extract alpha", 8, 32,
         [](CPB_PixelFX& fx, auto* d, auto* s, auto* r) { fx.BucketBlitExtractAlpha8From32(d, r, s, nullptr); }},
        {"extract alpha from", 8, 32,
         [](CPB_PixelFX& fx, auto* d, auto* s, auto* r) { fx.BucketBlitExtractAlpha8From32(d, nullptr, s, r); }},
        {"extract alpha at", 8, 32,
         [](CPB_PixelFX& fx, auto* d, auto* s, auto* r) {
             const CPB_Point at{r->left, r->top};
             fx.BucketBlitExtractAlpha8From32WNoResample(d, &at, s, nullptr);
         }},
    };
    return operations;
}

}  // namespace

TEST(EffectGuards, EveryRectangleStaysInsideItsBuckets) {
    // 21 operations, 2 row orders, 12 clips and 12 rectangles make 6048 runs, which is why the
    // buckets are tiny.
    for (const Operation& op : Operations())
        for (bool topDown : {true, false})
            for (const CPB_Rect& clip : kRects)
                for (const CPB_Rect& rect : kRects) {
                    // New buckets for each run tie any damage to one combination. The source is
                    // smaller than the destination and has the opposite row order, so a rectangle
                    // that fits one can overrun the other.
                    GuardedBucket dst(13, 9, op.dstDepth, topDown), src(7, 5, op.srcDepth, !topDown);
                    src.Fill(0x9F7F5F3F);
                    CPB_PixelFX fx;
                    fx.mClipRect = clip;
                    // The parity of left and top varies the blending without another loop. All
                    // four mixes occur: 0,0 has neither, 3,-70000 only the transparency, 10,7 only
                    // the procedure, and -5,-5 both.
                    fx.mTransparency = (rect.left & 1) ? 0.25f : 0;
                    fx.SetChopProc((rect.top & 1) ? Proc : nullptr);
                    op.run(fx, &dst.Bucket(), &src.Bucket(), &rect);
                    // A fatal check: the first damaged guard ends the test, and the message names
                    // the combination to replay.
                    ASSERT_TRUE(dst.GuardsIntact() && src.GuardsIntact())
                        << op.name << " clip " << clip.left << "," << clip.top << "," << clip.right << ","
                        << clip.bottom << " rect " << rect.left << "," << rect.top << "," << rect.right << ","
                        << rect.bottom << (topDown ? " top-down" : " bottom-up");
                }
}

TEST(EffectGuards, TheLightMapDrawsInsideAnyPicture) {
    GuardedBucket small(40, 30, 32), blend(20, 20, 32), wrongDepth(300, 300, 8);
    blend.Fill(0xFF336699);
    // The second picture is 8 bits deep while the destination has 32. The three buckets are shared
    // by all 40 draws, so the check after each draw is what pins damage to its settings.
    for (CPB_PixelBucket* picture : {&blend.Bucket(), &wrongDepth.Bucket()})
        for (const int size : {0, 7, 258, 100000})
            for (const auto& [cx, cy] : {std::pair{20, 15}, {1, 1}, {-50, 10}, {39, 29}, {INT_MAX / 4, 0}}) {
                CPB_LightMap map;
                map.SetSize(size);
                map.SetBlendBucket(picture);
                map.SetLoopCoeff(0.7f);
                // Deliberately extreme counts, one negative and one large; the test asks only that
                // the drawing stays within bounds.
                map.SetNumDiffuseColors(-5);
                map.SetNumSpecularColors(1000);
                map.SetForceLowBlack(1);
                map.SetBlur(0.1f);
                map.DrawTrackBall(&small.Bucket(), cx, cy);
                ASSERT_TRUE(small.GuardsIntact() && blend.GuardsIntact() && wrongDepth.GuardsIntact())
                    << size << " at " << cx << "," << cy;
            }
}

TEST(EffectGuards, ATransparencyOutsideZeroToOneDrawsNothingAndFails) {
    // Fills, blits and mask blits weigh their source by the transparency; one that is no weight is refused.
    struct Case {
        const char* name;
        int dstDepth, srcDepth;
        // Returns the effect's result, unlike the table above, because refusal is part of what is
        // tested.
        std::function<bool(CPB_PixelFX&, CPB_PixelBucket*, CPB_PixelBucket*)> run;
    };
    const Case cases[] = {
        {"fill", 32, 32, [](CPB_PixelFX& fx, auto* d, auto*) { return fx.BucketFillRect(d, nullptr, 0x80FFFFFF); }},
        {"alpha fill", 32, 32, [](CPB_PixelFX& fx, auto* d, auto*) { return fx.BucketFillAlphaRect(d, nullptr, 0); }},
        {"blit", 32, 32, [](CPB_PixelFX& fx, auto* d, auto* s) { return fx.BucketBlit(d, nullptr, s, nullptr, 1, 0); }},
        {"mask", 32, 8,
         [](CPB_PixelFX& fx, auto* d, auto* s) { return fx.BucketBlit32FromGray8(d, nullptr, s, nullptr, 0xFF); }},
        {"8-bit mask", 8, 8,
         [](CPB_PixelFX& fx, auto* d, auto* s) { return fx.BucketBlit8FromGray8(d, nullptr, s, nullptr, 0xFF); }},
    };
    // NaN is listed because it compares false with everything, so a test for below 0 or above 1
    // would let it through.
    for (const Case& c : cases)
        for (const float transparency : {NAN, INFINITY, -0.5f, 1.5f, 1e30f}) {
            GuardedBucket dst(6, 4, c.dstDepth), src(6, 4, c.srcDepth);
            // The two patterns differ, so a source pixel that leaks into the destination shows up.
            dst.Fill(0x12345678);
            src.Fill(0x9F7F5F3F);
            CPB_PixelFX fx;
            fx.mTransparency = transparency;
            EXPECT_FALSE(c.run(fx, &dst.Bucket(), &src.Bucket())) << c.name << " " << transparency;
            // Reached even if the call wrongly reported success, since that check is not fatal. An
            // 8-bit bucket keeps the low byte of the fill word, so 0x12345678 reads back as 0x78.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x)
                    ASSERT_EQ(dst.Pixel(x, y), c.dstDepth == 8 ? 0x78u : 0x12345678u) << c.name << " " << transparency;
        }
}
