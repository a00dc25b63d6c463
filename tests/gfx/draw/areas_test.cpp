/*
 * Checks drawing and filling of areas on small canvases by comparing single pixels, inked bounds
 * and inked counts with values worked out by hand. Rectangles include their right and bottom
 * edges, so one from 0 to 4 covers five pixels. Drawing carries over from one step to the next
 * within a test, and later expectations count on it.
 */
#include <gtest/gtest.h>

#include "tests/gfx/support/canvas.h"
#include "tests/gfx/support/test_images.h"

TEST(Areas, ASecondSelectionRectUndoesTheFirst) {
    const QK_BaseImage original = RandomImage(20, 20);
    for (const bool invert : {false, true}) {
        Canvas canvas(20, 20);
        canvas.Blit(original, 0, 0);
        canvas.SelectionRect({-3, 4, 12, 30}, invert);
        const rgb_color old = ColorAt(original, 2, 4);
        // `~` widens to int, so each channel is cut back to a byte: 200 becomes 55. Alpha is kept.
        const rgb_color inverse = {uint8_t(~old.r), uint8_t(~old.g), uint8_t(~old.b), old.a};
        // On the top edge, pixels 2 and 3 fall on different sides of a dash's end: one is inverted
        // and the other untouched, and `invert` swaps them.
        EXPECT_EQ(canvas.PixelColor(2, 4), invert ? old : inverse);
        EXPECT_EQ(canvas.PixelColor(3, 4) == ColorAt(original, 3, 4), !invert);
        canvas.SelectionRect({-3, 4, 12, 30}, invert);
        EXPECT_EQ(MaxDifference(canvas, original), 0);
    }
}

TEST(Areas, DarkeningAndGradients) {
    Canvas canvas(10, 10);
    canvas.Clear(200, 100, 50, 10);
    canvas.DarkenRect({9, 9, 20, 20});
    // Each channel is an eighth, rounded down: 200, 100 and 50 give 25, 12 and 6. Alpha becomes
    // 255.
    EXPECT_EQ(canvas.PixelColor(9, 9), (rgb_color{25, 12, 6, 255}));

    const rgb_color red = {200, 0, 0, 255};
    const rgb_color blue = {0, 0, 100, 0};
    canvas.RoundedGradientFill({0, 0, 4, 4}, 0, true, red, blue);
    // Row 2 is halfway down rows 0 to 4, so 200 red and 100 blue are both halved. The result is
    // opaque although blue has an alpha of 0.
    EXPECT_EQ(canvas.PixelColor(4, 2), (rgb_color{100, 0, 50, 255}));
    canvas.RoundedGradientFill({7, 0, 7, 4}, 0, false, red, blue);
    EXPECT_EQ(canvas.PixelColor(7, 2), red) << "a single column takes the first colour";
    EXPECT_EQ(canvas.Color(), (rgb_color{255, 255, 255, 255}));
}

TEST(Areas, MarkersKeepTheirSizeUnderAnyZoom) {
    // The scale of 5 puts (2, 2) at pixel 10 but does not enlarge the marker. The counts tell
    // outlines from solid squares: a 5 by 5 outline inks 16 pixels, a solid 6 by 6 inks 36 and a 7
    // by 7 outline 24.
    const struct {
        void (*draw)(Canvas&);
        QK_Rect inked;
        int count;
    } cases[] = {
        {[](Canvas& c) { c.DrawMarker(2, 2); }, {8, 8, 12, 12}, 16},
        {[](Canvas& c) { c.DrawFatMarker(2, 2, 3); }, {7, 7, 12, 12}, 36},
        {[](Canvas& c) { c.FillFatMarker(2, 2, 3); }, {8, 7, 13, 12}, 36},
        {[](Canvas& c) { c.FrameFatMarker(2, 2, 3); }, {7, 7, 13, 13}, 24},
        {[](Canvas& c) { c.DrawDiamondMarker(2, 2, 3); }, {8, 8, 13, 12}, 18},
    };
    for (const auto& [draw, inked, count] : cases) {
        Canvas canvas(20, 20);
        canvas.Scale(5, 5);
        draw(canvas);
        EXPECT_EQ(canvas.InkedRect(), inked);
        EXPECT_EQ(canvas.CountInked(), count);
    }
}

TEST(Areas, PickingTestsEachCandidateOnACleanSquare) {
    for (const int bits : {8, 16, 32}) {
        Canvas canvas(30, 30, bits);
        canvas.SetColor(255, 0, 0);
        // A reach of 3 around x = 1 ends at 4, so the line at 5 misses and the one at 4 hits. The
        // next Pick is false because the hit has been wiped.
        canvas.BeginPicking({1, 10}, 3);
        canvas.VLine(0, 29, 5);
        EXPECT_FALSE(canvas.Pick());
        canvas.VLine(0, 29, 4);
        EXPECT_TRUE(canvas.Pick());
        EXPECT_FALSE(canvas.Pick());
        canvas.BeginPicking({30, 10}, 3);
        canvas.Clear(255, 255, 255);
        EXPECT_FALSE(canvas.Pick());
        EXPECT_TRUE(canvas.IsFullWhite({29, 10}));
        EXPECT_FALSE(canvas.IsFullWhite({30, 10}));
    }
}

TEST(Areas, FloodFillTellsAnEnclosedRegionFromALeak) {
    Canvas canvas(40, 40);
    canvas.FrameCircle({20, 20}, 12);
    canvas.SetColor(255, 0, 0);
    EXPECT_TRUE(canvas.FloodFill(20, 20));
    EXPECT_EQ(canvas.PixelColor(20, 30).g, 0);
    EXPECT_EQ(canvas.InkedRect(), QK_Rect(8, 8, 32, 32));
    EXPECT_FALSE(canvas.FloodFill(20, 20)) << "it already has the colour";
    // Outside the circle the fill reaches the canvas edge, which gives false, yet it still paints:
    // all 1600 pixels end up inked.
    EXPECT_FALSE(canvas.FloodFill(1, 1));
    EXPECT_EQ(canvas.CountInked(), 40 * 40);
}

TEST(Areas, FloodsReachTheFarEndOfATallRegion) {
    // Inside the frame is a single column, almost 30000 pixels tall, so a fill that called itself
    // for each pixel would nest that deep.
    Canvas tall(3, 30000);
    tall.FrameRect({0, 0, 2, 29999});
    tall.SetColor(255, 0, 0);
    EXPECT_TRUE(tall.FloodFill(1, 1));
    EXPECT_EQ(tall.PixelColor(1, 29998), tall.Color());
    EXPECT_TRUE(tall.FloodClearAlpha(1, 1, 10, false));
    EXPECT_EQ(tall.PixelColor(1, 29998).a, 0);
    EXPECT_EQ(tall.PixelColor(1, 29999).a, 255);
}

TEST(Areas, FloodClearAlphaSoftensNearMissesAtTheBorder) {
    // The flood starts at x = 4 with grey 100 and a tolerance of 10. 105 clears, and so do 114 and
    // 118 just beyond the tolerance, while 125 and 130 stop it. The last pixel is 100 again but
    // lies behind 130, so it stays opaque.
    const int greys[] = {0, 125, 118, 114, 100, 105, 130, 100};
    const int alphas[] = {255, 255, 0, 0, 0, 0, 255, 255};
    Canvas canvas(8, 1);
    for (int x = 0; x < 8; ++x) {
        canvas.SetColor(greys[x], greys[x], greys[x]);
        canvas.FillRect({x, 0, x, 0});
    }
    EXPECT_TRUE(canvas.FloodClearAlpha(4, 0, 10, false));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(canvas.PixelColor(x, 0).a, alphas[x]) << x;
    // With true, the same flood makes pixels opaque again: 105 is within 10 and returns, while 114
    // is not and stays clear.
    canvas.FloodClearAlpha(4, 0, 10, true);
    EXPECT_EQ(canvas.PixelColor(5, 0).a, 255);
    EXPECT_EQ(canvas.PixelColor(3, 0).a, 0);
}
