/*
 * Tests the effects that change an image in place, the turns and shadows, and the searches for
 * visible or opaque pixels. A table of single pixels pins down the arithmetic; a second table of
 * effects is then run on views, on freed images and on other depths to check how they walk over
 * memory. An effect added to the second table must give the same result when called twice on equal
 * input, and must change a random image.
 */
#include <gtest/gtest.h>

#include "base/math/seeded_random.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_filter_kernel.h"
#include "gfx/image/qk_image_ops.h"
#include "tests/gfx/support/test_images.h"

namespace {

using Ops = QK_ImageOps;
using Colors = QK_ColorOps;
using Image = const QK_image*;
using Effect = void (*)(Image);

TEST(Effect, ChangesAPixelAsItShould) {
    // Colours are red, green, blue, alpha. Both thresholds include their limit: alpha 40 passes
    // 40, and the pixel whose grey is 18, as Desaturate shows, passes 18. The RescaleAlpha rows
    // fit alpha's place between the first two numbers, scaled to the third and limited by it: (51
    // - 255) / (0 - 255) is 0.8, which gives 80, while 51 lies beyond 20 and gives 100. Alpha 0
    // makes PremultiplyAlpha clear the colour, but UnPremultiplyAlpha and FadeToWhite leave the
    // pixel alone.
    const struct {
        Effect effect;
        rgb_color before;
        rgb_color after;
    } cases[] = {
        {Ops::Invert, {10, 20, 30, 40}, {245, 235, 225, 40}},
        {Ops::InvertAlpha, {10, 20, 30, 40}, {10, 20, 30, 215}},
        {Ops::Desaturate, {10, 20, 30, 40}, {18, 18, 18, 40}},
        {Ops::SwizzleForOpenGL, {10, 20, 30, 40}, {20, 30, 40, 10}},
        {Ops::PremultiplyAlpha, {255, 100, 0, 128}, {128, 50, 0, 128}},
        {Ops::PremultiplyAlpha, {255, 100, 0, 0}, {}},
        {Ops::PrepForBlackAlpha, {128, 50, 200, 128}, {255, 100, 255, 128}},
        {Ops::UnPremultiplyAlpha, {1, 2, 3, 0}, {1, 2, 3, 0}},
        {[](Image i) { Ops::SetAlpha(i, 7); }, {10, 20, 30, 40}, {10, 20, 30, 7}},
        {[](Image i) { Ops::ThresholdAlpha(i, 40); }, {10, 20, 30, 40}, {10, 20, 30, 255}},
        {[](Image i) { Ops::RescaleAlpha(i, 255, 0, 100); }, {1, 2, 3, 51}, {1, 2, 3, 80}},
        {[](Image i) { Ops::RescaleAlpha(i, 10, 20, 100); }, {1, 2, 3, 51}, {1, 2, 3, 100}},
        {[](Image i) { Ops::ConvertRedToAlpha(i, Colors::Blue); }, {10, 20, 30, 40}, {0, 0, 255, 10}},
        {[](Image i) { Ops::SoftThreshold(i, 128); }, {120, 128, 137, 129}, {0, 128, 255, 143}},
        {[](Image i) { Ops::Threshold(i, 18); }, {10, 20, 30, 40}, {255, 255, 255, 40}},
        {[](Image i) {
             // Each channel is scaled by its factor over 255, so 200 becomes 200 * 128 / 255 =
             // 100. The factor's alpha of 0 does not touch the pixel's alpha.
             Ops::ColorMultiply(i, {128, 255, 0, 0});
         },
         {200, 20, 30, 40},
         {100, 20, 0, 40}},
        {[](Image i) { Ops::Brighten(i, 0); }, {127, 191, 255, 40}, {0, 126, 255, 40}},
        {[](Image i) { Ops::Posterize(i, 3); }, {84, 85, 171, 40}, {0, 128, 255, 40}},
        {[](Image i) { Ops::FadeToBlack(i, 0.2f); }, {200, 0, 0, 40}, {98, 0, 0, 40}},
        {[](Image i) { Ops::FadeToWhite(i, 1); }, {200, 0, 0, 40}, {255, 255, 255, 40}},
        {[](Image i) { Ops::FadeToWhite(i, 1); }, {200, 0, 0, 0}, {200, 0, 0, 0}},
        {[](Image i) { Ops::ShadowCorrection(i, 2); }, {51, 51, 51, 40}, {92, 92, 92, 40}},
    };
    for (const auto& c : cases) {
        const QK_BaseImage image = SolidImage(5, 1, c.before);
        c.effect(image);
        EXPECT_EQ(ColorAt(image, 0, 0), c.after) << "case " << &c - cases;
        // The first and last pixels of a row of five are read, so an effect that stops short of
        // the row's end is found.
        EXPECT_EQ(ColorAt(image, 4, 0), c.after) << "case " << &c - cases;
    }
}

// The filters read one image and write another, so the median goes into the copy and the other two
// bring the result back. PrepareBlur replaces the radius through its pointer, which is why it is a
// variable.
void FilterFromCopy(Image image) {
    QK_BaseImage copy;
    copy.CopyFrom(image);
    QK_filterKernel kernel;
    int radius = 4;
    Ops::PrepareBlur(&kernel, &radius);
    Ops::MedianFilter(image, copy, 2);
    Ops::FilterImage(copy, image, &kernel, true, true);
    Ops::AlphaMaxFilter(copy, image, 2);
}

// The generator starts afresh at each call, so two images of one size get the same noise and can
// be compared.
void AddSeededNoise(Image image) {
    SeededRandom random(5);
    Ops::AddNoise(image, 40, false, random);
}

// One of each way of walking over pixels.
constexpr Effect kWalkers[] = {
    Ops::FlipV,
    Ops::FlipH,
    Ops::Defringe,
    Ops::EqualizeHistogram,
    Ops::PrepForBlackAlpha,
    FilterFromCopy,
    AddSeededNoise,
    [](Image i) { Ops::Clear(i, Colors::Red); },
    [](Image i) { Ops::Clear(i, Colors::Clear); },
    [](Image i) { Ops::BlurFloat(i, 2); },
    [](Image i) { Ops::AlphaBlurQuick(i, 9); },
    [](Image i) { Ops::TileImageAlpha(RandomImage(5, 4), i, 1, 1); },
    [](Image i) { Ops::StretchBlit(RandomImage(5, 4), i, -2, -2, 30, 30, true); },
    [](Image i) { Ops::Rotate90(RandomImage(9, 13), i); },
    [](Image i) {
        // A view of 13 by 9 ends at column 12 and row 8, so this rectangle sticks out on all four
        // sides.
        Ops::InsetShadow(i, {-1, -1, 14, 9}, 2, 200);
    },
    [](Image i) { Ops::Turbulate(i, 5, 3, 50, 3, 50, 3, 1); },
};

TEST(Effect, StaysInsideAViewWhicheverWayItsRowsRun) {
    for (const Effect& effect : kWalkers) {
        for (bool bottomUp : {false, true}) {
            // Both calls give the same pixels, as RandomImage's default seed is fixed.
            const QK_BaseImage actual = RandomImage(20, 15);
            const QK_BaseImage expected = RandomImage(20, 15);
            const auto viewOf = [&](const QK_BaseImage& image) {
                QK_image view = image.View({3, 2, 15, 10});
                // The view then starts at its last row and steps backwards through memory by a
                // negative rowBytes, so its row 0 is the lowest one.
                if (bottomUp)
                    view = {view.RowPtr(view.height - 1), view.width, view.height, 32, 4, -view.rowBytes};
                return view;
            };
            const QK_image actualView = viewOf(actual);
            const QK_image expectedView = viewOf(expected);
            QK_BaseImage alone;
            alone.CopyFrom(&expectedView);
            effect(alone);
            // An effect that did nothing would pass the comparison below without testing anything.
            EXPECT_GT(MaxDifference(alone, &expectedView), 0) << "case " << &effect - kWalkers;
            // The effect's result on a separate copy is laid into the expected view. Comparing the
            // whole images then finds wrong pixels inside the view as well as any that were
            // written in the margin around it.
            Ops::Blit(alone, &expectedView);
            effect(&actualView);
            EXPECT_EQ(MaxDifference(actual, expected), 0) << "case " << &effect - kWalkers;
        }
    }
}

// The calls have no result to compare: the test passes if they return without touching memory that
// is not there. The 8-bit image has one byte for each pixel, so code that took it for 32 bits
// would run past its rows.
TEST(Effect, SurvivesMissingTinyAndShallowImages) {
    QK_BaseImage freed(13, 9);
    freed.Free();
    for (Effect effect : kWalkers) {
        effect(nullptr);
        effect(freed);
        effect(RandomImage(1, 1));
        effect(QK_BaseImage(13, 9, 8));
    }
    EXPECT_FALSE(Ops::HasNonZeroAlpha(freed));
}

TEST(Effect, TurnsClockwiseAndBack) {
    const QK_BaseImage image = RandomImage(5, 3);
    const QK_BaseImage turned(3, 5);
    const QK_BaseImage back(5, 3);
    Ops::Rotate90(image, turned);
    EXPECT_EQ(ColorAt(turned, 2, 0), ColorAt(image, 0, 0));
    Ops::RotateMinus90(turned, back);
    EXPECT_EQ(MaxDifference(back, image), 0);
    // Starting from the quarter turn already in `turned`, another quarter and a half turn complete
    // the circle.
    Ops::Rotate90(turned, back);
    Ops::Rotate180(back);
    EXPECT_EQ(MaxDifference(back, image), 0);
}

TEST(Effect, FindsTheVisiblePixels) {
    const QK_BaseImage image = SolidImage(21, 9, {255, 255, 255, 0});
    QK_Rect bounds;
    EXPECT_FALSE(Ops::HasNonZeroAlpha(image, &bounds));
    // With nothing visible the bounds are inside out, ten past each side: 21 + 10, 9 + 10, -10 and
    // -10.
    EXPECT_EQ(bounds, QK_Rect(31, 19, -10, -10));

    // No single point gives all the bounds: (6, 7) sets left and bottom, (9, 2) the top and (20,
    // 4) the right, which is the last column. An alpha of 1 is enough to count.
    for (const QK_Point at : {QK_Point(9, 2), {20, 4}, {6, 7}})
        image.Row32(at.y)[at.x].a = 1;
    EXPECT_TRUE(Ops::HasNonZeroAlpha(image, &bounds));
    EXPECT_EQ(bounds, QK_Rect(6, 2, 20, 7));
    const float xs[] = {-1, 0.2f, 0};
    const float ys[] = {0, 0, 2};
    EXPECT_TRUE(Ops::IsTriangleTransparent(image, xs, ys));
    EXPECT_FALSE(Ops::IsTriangleTransparent(image, ys, ys));

    Ops::SetAlpha(image, 255);
    EXPECT_TRUE(Ops::IsImageOpaque(image));
    // Only the very last pixel falls short, so the search must reach the end of the image.
    image.Row32(8)[20].a = 254;
    EXPECT_FALSE(Ops::IsImageOpaque(image));
    EXPECT_TRUE(Ops::HasNonZeroAlpha(QK_BaseImage(2, 2, 24)));
}

TEST(Effect, DefringeColorsOnePixelAroundTheVisible) {
    const QK_BaseImage image(5, 1);
    image.Row32(0)[0] = {9, 255, 0, 0};
    image.Row32(0)[2] = {255, 0, 0, 100};
    Ops::Defringe(image);
    // Pixel 1 has two visible neighbours and takes their plain mean, (255 + 0) / 2 = 128 and 100 /
    // 2 = 50, without weighing by their alphas of 9 and 255. Its own alpha stays 0, so pixel 4,
    // next to a pixel that was only coloured, stays clear.
    EXPECT_EQ(ColorAt(image, 1, 0), Colors::RgbColor(128, 0, 50, 0));
    EXPECT_EQ(ColorAt(image, 3, 0), Colors::RgbColor(0, 0, 100, 0));
    EXPECT_EQ(ColorAt(image, 4, 0), Colors::Clear);
}

TEST(Effect, EqualizingStretchesTheGreys) {
    const QK_BaseImage image(151, 1);
    for (uint8_t gray = 50; gray <= 200; ++gray)
        image.Row32(0)[gray - 50] = {255, gray, gray, gray};
    // Each grey from 50 to 200 occurs once, so they must spread evenly over 0 to 255, with the
    // middle one near 128.
    Ops::EqualizeHistogram(image);
    EXPECT_EQ(ColorAt(image, 0, 0), Colors::Black);
    EXPECT_NEAR(ColorAt(image, 75, 0).g, 128, 2);
    EXPECT_EQ(ColorAt(image, 150, 0), Colors::White);
}

TEST(Effect, ShadowsLieAlongTheEdges) {
    const QK_BaseImage image = SolidImage(130, 80, Colors::White);
    // On a white image this is the darkness that the shadows have added, from 0 to 255.
    const auto shade = [&](int x, int y) { return 255 - ColorAt(image, x, y).r; };
    Ops::InsetShadow(image, {10, 10, 109, 59}, 4, 200);
    for (int x = 10; x <= 109; ++x)
        ASSERT_TRUE(shade(x, 10) == 200 && shade(x, 59) == 200) << x;
    for (int y = 10; y <= 59; ++y)
        ASSERT_TRUE(shade(10, y) == 200 && shade(109, y) == 200) << y;
    EXPECT_TRUE(shade(50, 14) > 0 && shade(50, 14) < 200);
    // No shade is negative, so a sum of 0 means that the middle and the pixels just outside the
    // left and bottom edges are all untouched.
    EXPECT_EQ(shade(50, 35) + shade(9, 35) + shade(50, 60), 0);

    // Drawn over the inset shadow around the same rectangle. The pixel at (50, 60) was just found
    // white, so its 100 comes from this call alone.
    Ops::DropShadow(image, {10, 10, 109, 59}, 4, 100);
    EXPECT_TRUE(shade(50, 60) == 100 && shade(110, 35) == 100 && shade(110, 60) == 100);
    EXPECT_EQ(shade(9, 35) + shade(50, 9), 0);
    DumpImage(image, "shadows");
}

}  // namespace
