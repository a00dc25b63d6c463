/*
 * Checks the state a canvas keeps between drawing calls: its target, view, transforms, clip
 * rectangle and gathered box. The tests set that state and then look at returned values, converted
 * points or the rectangle of inked pixels. Each test builds its own Canvas, so none depends on
 * another. Rectangles include their right and bottom edges.
 */
#include <gtest/gtest.h>

#include "tests/gfx/support/canvas.h"
#include "tests/gfx/support/test_images.h"

TEST(GraphicsState, WithoutATargetNothingIsDrawn) {
    Canvas canvas(100, 50);
    EXPECT_EQ(canvas.ClipRect(), QK_Rect(0, 0, 99, 49));
    EXPECT_EQ(canvas.AttachToImage(nullptr), -3);
    canvas.SetClipRect({0, 0, 5, 5});
    canvas.SetSmoothing(true);
    canvas.DrawLine(-5, -5, 5, 5);
    canvas.FillCircle({0, 0}, 5);
    QK_image view;
    EXPECT_EQ(canvas.FillImage(&view), -4);
    EXPECT_FALSE(canvas.TouchedRect());
}

TEST(GraphicsState, ViewSettingsApplyAtBeginDrawAndConvertBothWays) {
    Canvas canvas(200, 100);
    canvas.SetViewMode(VIEW_MODE_VECTOR);
    canvas.SetViewZoom(2);
    canvas.SetViewOffset(0.25f, 0);
    QK_Point pixel;
    ASSERT_TRUE(canvas.WorldToScreen({0, 0.5f}, pixel));
    // Still the plain transform, whatever the view settings above say; 0.5 rounds up to 1.
    EXPECT_EQ(pixel, QK_Point(0, 1));

    canvas.BeginDraw();
    canvas.WorldToScreen({0, 0.5f}, pixel);
    // Now x is (0 + 0.25) * 2 = 0.5 and y is 0.5 * 2 = 1. A unit is 50 pixels, half the height,
    // counted from the centre (100, 50) with y upwards: 100 + 25 and 50 - 50.
    EXPECT_EQ(pixel, QK_Point(125, 0));
    QK_Vector2 point;
    canvas.WorldToScreen({0, 0.5f}, point);
    EXPECT_EQ(point, QK_Vector2(0.5f, 1));
    canvas.ScreenToWorld(pixel, point);
    EXPECT_LT((point - QK_Vector2(0, 0.5f)).Mag(), 1e-5f);
    EXPECT_NEAR(canvas.CurrentScale(false), 2, 1e-3);
    EXPECT_NEAR(canvas.CurrentScale(true), 1, 1e-3);

    QK_Matrix behind;
    // Gives the origin a negative w, which puts it behind the viewer.
    behind.m[3][3] = -1;
    canvas.ApplyMatrix(behind);
    EXPECT_FALSE(canvas.WorldToScreen({0, 0}, pixel));
    EXPECT_EQ(pixel, QK_Point(-10, -10));
}

TEST(GraphicsState, PixelScalingKeepsCallersInLogicalPixels) {
    Canvas canvas(40, 40);
    canvas.SetViewPixelScaling(2);
    canvas.BeginDraw();
    QK_Point pixel;
    canvas.WorldToScreen({7, 9}, pixel);
    EXPECT_EQ(pixel, QK_Point(7, 9));
    canvas.BlitAlpha(SolidImage(3, 2, {1, 2, 3, 255}), 5, 5, true);
    // Doubled from logical pixels: 5 becomes 10, and the 3 by 2 picture covers 6 by 4 pixels.
    EXPECT_EQ(canvas.InkedRect(), QK_Rect(10, 10, 15, 13));
    QK_image view;
    ASSERT_EQ(canvas.FillImageWithPixelScaling(&view, {5, 5, 7, 6}), 0);
    EXPECT_EQ(view.bits, canvas.PixelPtr(10, 10));
    EXPECT_EQ(view.width, 6);
}

TEST(GraphicsState, TheTransformStackIgnoresWhatGoesBeyondItsEnds) {
    Canvas canvas(4, 4);
    for (int i = 0; i < 33; ++i) {
        canvas.Push();
        canvas.Translate(1, 0);
    }
    // 33 pushes less one pop would leave 32, so the pushes beyond the limit were dropped.
    EXPECT_EQ(canvas.Pop(), 30);
    for (int i = 0; i < 40; ++i)
        canvas.Pop();
    EXPECT_EQ(canvas.CurrentTransform(), QK_Matrix());
}

TEST(GraphicsState, TheClipRectangleIsTransformedClampedAndNormalised) {
    Canvas canvas(30, 20);
    canvas.Translate(5, 0);
    canvas.SetClipRect({100, 12, 5, -7});
    // Shifted by 5 the corners are (105, 12) and (10, -7); sorted and cut to the picture they give
    // this.
    EXPECT_EQ(canvas.ClipRect(), QK_Rect(10, 0, 29, 12));
    canvas.Blit(SolidImage(20, 20, {9, 9, 9, 255}), 0, 4);
    EXPECT_EQ(canvas.InkedRect(), QK_Rect(10, 4, 24, 12));
}

TEST(GraphicsState, TheGatheredBoxHoldsControlPointsAndPenEvenOffTheTarget) {
    Canvas canvas(10, 10);
    canvas.EnableExternalRaster(true);
    canvas.UseBBox(true);
    canvas.ClearBBox();
    const QK_Vector2 curve[] = {{100, 100}, {110, 80}, {120, 130}, {130, 100}};
    canvas.DrawBezierThick(curve, 2, 8);
    QK_Vector2 min;
    QK_Vector2 max;
    canvas.GetBBox(&min.x, &min.y, &max.x, &max.y);
    // The control points span 100 to 130 and 80 to 130. Half the wider pen, 4, is added on every
    // side, even at the thin start.
    EXPECT_EQ(min, QK_Vector2(96, 76));
    EXPECT_EQ(max, QK_Vector2(134, 134));
}
