/*
 * Draws lines on fresh canvases and compares inked pixels, stored colours and alphas with fixed
 * expectations. Aliased lines are held to exact pixels, smooth ones to the alpha on, beside and at
 * the end of the line. Ink adds up within a canvas, so later counts include earlier strokes.
 */
#include <gtest/gtest.h>

#include "gfx/draw/aa_line_drawer.h"
#include "tests/gfx/support/canvas.h"
#include "tests/gfx/support/test_images.h"

TEST(Lines, AliasedLinesWriteThePackedColourAtEveryDepth) {
    const struct {
        int bits;
        rgb_color stored;
    } cases[] = {{8, {255, 51, 0, 255}}, {15, {248, 48, 0, 255}}, {16, {248, 52, 0, 255}}, {32, {255, 52, 0, 100}}};
    for (const auto& [bits, stored] : cases) {
        Canvas canvas(16, 16, bits);
        canvas.SetColor(255, 52, 0, 100);
        canvas.FrameRect({2, 2, 5, 5});
        // Rectangles include both corners: the frame is 4 by 4 pixels, 12 of them on its edge. The
        // line then adds one pixel for each column from 8 to 12.
        EXPECT_EQ(canvas.CountInked(), 12);
        canvas.DrawLine(8, 0, 12, 2);
        EXPECT_EQ(canvas.CountInked(), 17);
        for (const QK_Point pixel : {QK_Point(8, 0), {9, 1}, {10, 1}, {11, 2}, {12, 2}, {5, 5}})
            EXPECT_EQ(canvas.PixelColor(pixel.x, pixel.y), stored) << bits;
    }
}

TEST(Lines, ASquarePenStaysInsideTheClipRectangle) {
    Canvas canvas(20, 20);
    canvas.SetPenWidth(3);
    canvas.DrawLine(4, 4, 4, 4);
    EXPECT_EQ(canvas.CountInked(), 1);
    canvas.SetClipRect({2, 0, 15, 19});
    // The dot at (4, 4) lies inside the three rows of this line, so it adds nothing to the 14
    // columns by 3 rows.
    canvas.DrawLine(-30, 4, 50, 4);
    EXPECT_EQ(canvas.InkedRect(), QK_Rect(2, 3, 15, 5));
    EXPECT_EQ(canvas.CountInked(), 14 * 3);
}

TEST(Lines, SmoothLinesFollowTheFilterAndFadeAtTheEnds) {
    EXPECT_EQ(AALineDrawer::filter_table[0], 255);
    EXPECT_EQ(AALineDrawer::slope_corr_table[0], 181);
    EXPECT_EQ(AALineDrawer::slope_corr_table[31], 254);
    for (const bool reversed : {false, true}) {
        Canvas canvas(20, 9);
        canvas.SetSmoothing(true);
        canvas.DrawLine(reversed ? 15 : 3, 4, reversed ? 3 : 15, 4);
        EXPECT_EQ(canvas.PixelColor(9, 4).a, 180);
        EXPECT_EQ(canvas.PixelColor(9, 3).a, 28);
        EXPECT_EQ(canvas.PixelColor(9, 5).a, 31);
        EXPECT_EQ(canvas.PixelColor(3, 4).a, 86);
    }

    Canvas translucent(9, 20);
    translucent.SetSmoothing(true);
    translucent.SetColor(255, 255, 255, 254);
    translucent.DrawLine(4, 3, 4, 15);
    EXPECT_EQ(translucent.PixelColor(4, 9).a, 180 / 4);
}

TEST(Lines, AVeryLongSmoothLineKeepsItsCourse) {
    Canvas canvas(5000, 12);
    canvas.SetSmoothing(true);
    canvas.DrawLine(0, 1, 4999, 10);
    // At these columns the exact line passes within 0.01 of a pixel row: at x = 2222 it is at 1 +
    // 4.0004, so row 5 must be strong.
    for (const int x : {5, 2222, 4995})
        EXPECT_GT(canvas.PixelColor(x, RoundToInt(1 + x * 9 / 4999.0)).a, 150) << x;
}
