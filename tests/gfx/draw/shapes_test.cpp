/*
 * Fills shapes on small canvases and checks which pixels they ink and with what colour. An outline
 * is gathered between BeginShape and EndShape, whose result tells whether it closed; FillRect,
 * FillPolygon and FillCircle take a single call. Several tests repeat a drawing with the external
 * raster off and on and hold both to the same expectations. Draw mode, clip rectangle and masks
 * are canvas state that outlasts a call, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include "tests/gfx/support/canvas.h"
#include "tests/gfx/support/test_images.h"

TEST(Shapes, BothRectanglePathsCoverTheSamePixels) {
    for (const int bits : {8, 15, 16, 32}) {
        for (const int alpha : {255, 128}) {
            Canvas canvas(30, 30, bits);
            canvas.SetColor(255, 0, 0, alpha);
            canvas.FillRect({10, 10, 19, 14});
            EXPECT_EQ(canvas.InkedRect(), QK_Rect(10, 10, 19, 14)) << bits;
            EXPECT_EQ(canvas.CountInked(), 50);
            if (bits == 32) {
                // The canvas starts clear, so the result is the colour multiplied by its alpha:
                // red 255 at alpha 128 is stored as 128.
                EXPECT_EQ(canvas.PixelColor(10, 10), (rgb_color{uint8_t(alpha), 0, 0, uint8_t(alpha)}));
            }
        }
    }
}

TEST(Shapes, OpenOutlinesAreFilledAsFarAsTheyGoAndReported) {
    for (const bool external : {false, true}) {
        Canvas canvas(20, 20);
        canvas.EnableExternalRaster(external);
        EXPECT_TRUE(canvas.FillPolygon({{10, 2}, {18, 15}, {2, 15}}));
        canvas.BeginShape();
        canvas.AddLine({3, 0}, {3, 10});
        EXPECT_FALSE(canvas.EndShape());
    }

    // Three upright edges, added out of order, leave one without a partner. The fill still spans
    // columns 4 to 7, between 3.2 and 7.9; 4 columns by 4 rows make 16, so there is no gap at the
    // middle edge.
    Canvas canvas(20, 20);
    canvas.BeginShape();
    for (const float x : {7.9f, 3.2f, 5.0f})
        canvas.AddLine({x, 2}, {x, 6});
    EXPECT_FALSE(canvas.EndShape());
    EXPECT_EQ(canvas.InkedRect(), QK_Rect(4, 2, 7, 5));
    EXPECT_EQ(canvas.CountInked(), 16);
}

TEST(Shapes, CurvesInAnyOrderAndDirectionFillEvenOdd) {
    const auto left = CircleArcs({20, 20}, 15);
    const auto right = CircleArcs({36, 20}, 15);
    for (const bool external : {false, true}) {
        Canvas canvas(60, 40);
        canvas.EnableExternalRaster(external);
        canvas.BeginShape();
        for (const BezierCurve& arc :
             {left[0], right[2], Reversed(left[2]), right[0], left[3], Reversed(right[1]), left[1], right[3]})
            canvas.AddBezier(arc.data());
        EXPECT_TRUE(canvas.EndShape());
        // The circles span x from 5 to 35 and from 21 to 51. Pixel 28 lies in both, which even-odd
        // filling leaves empty; 16 and 40 each lie in one.
        EXPECT_EQ(canvas.PixelColor(16, 20).a, 255);
        EXPECT_EQ(canvas.PixelColor(28, 20).a, 0);
        EXPECT_EQ(canvas.PixelColor(40, 20).a, 255);

        canvas.FillRoundedRect({0, 0, 59, 39}, 8);
        EXPECT_EQ(canvas.PixelColor(28, 20).a, 255);
        EXPECT_FALSE(canvas.IsInked(0, 0));
    }
}

TEST(Shapes, ExactCoverageMovesEveryChannelAndIgnoresTheClipRectangle) {
    const QK_BaseImage under = RandomImage(23, 6);
    const rgb_color color = {250, 10, 99, 77};
    Canvas canvas(23, 6);
    canvas.Blit(under, 0, 0);
    canvas.EnableExternalRaster(true);
    canvas.SetClipRect({5, 2, 6, 3});
    canvas.SetColor(color);
    canvas.FillPolygon({{0.5f, -9}, {99, -9}, {99, 99}, {0.5f, 99}});
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 23; ++x) {
            // The polygon's left edge at 0.5 covers half of column 0, hence 128; the other columns
            // are fully covered. Coverage and alpha both run to 255, so dividing by 255 * 255 =
            // 65025 brings the weight to 0..1. With alpha 77 it is 0.302 from column 1 on, and a
            // red of 0 moves to 75 on its way to 250.
            const double weight = (x == 0 ? 128 : 255) * color.a / 65025.0;
            const auto mix = [&](int from, int to) { return RoundToByte(from + (to - from) * weight); };
            const rgb_color old = ColorAt(under, x, y);
            const rgb_color expected = {mix(old.r, color.r), mix(old.g, color.g), mix(old.b, color.b),
                                        mix(old.a, color.a)};
            ASSERT_EQ(canvas.PixelColor(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(Shapes, GapFillingHidesTheSeamBetweenNeighbours) {
    const auto seamAlpha = [](bool gapFilling) {
        Canvas canvas(40, 20);
        canvas.EnableExternalRaster(true);
        canvas.EnableGapFilling(gapFilling);
        const QK_Vector2 top(20.5f, 2);
        const QK_Vector2 bottom(20.5f, 18);
        for (const float bulge : {0.0f, 40.0f}) {
            // Both shapes share the edge at x = 20.5; the second curve bends left for a bulge of 0
            // and right for 40. Each shape covers half of column 20, and one half laid over the
            // other gives only about 191, because half of what the first left bare stays bare.
            const QK_Vector2 curves[][4] = {{top, top, bottom, bottom}, {bottom, {bulge, 18}, {bulge, 2}, top}};
            canvas.BeginShape();
            canvas.AddBezier(curves[0]);
            canvas.AddBezier(curves[1]);
            canvas.EndShape();
        }
        return canvas.PixelColor(20, 10).a;
    };
    EXPECT_LT(seamAlpha(false), 200);
    EXPECT_EQ(seamAlpha(true), 255);
}

TEST(Shapes, TheSelectionLookIsACheckerAndRefusesOpenOutlines) {
    Canvas canvas(16, 16);
    canvas.SetDrawMode(kDrawSelected);
    gBadSelectedShape = false;
    canvas.BeginShape();
    for (const float x : {1.0f, 5.0f, 9.0f})
        canvas.AddLine({x, 0}, {x, 8});
    canvas.EndShape();
    // Reading the flag also clears it, so the check after the closed polygon sees only what that
    // polygon did.
    EXPECT_TRUE(gBadSelectedShape.exchange(false));
    EXPECT_EQ(canvas.CountInked(), 0);

    canvas.FillPolygon({{-1, 0}, {15, 0}, {15, 16}, {-1, 16}});
    EXPECT_FALSE(gBadSelectedShape);
    EXPECT_EQ(canvas.CountInked(), 128);
    EXPECT_TRUE(canvas.IsInked(0, 0) && canvas.IsInked(4, 4));
    EXPECT_FALSE(canvas.IsInked(4, 0) || canvas.IsInked(0, 4));
}

TEST(Shapes, ClippingDoesNotChangeThePixelsThatRemain) {
    Canvas whole(40, 40);
    whole.FillCircle({20, 20.3f}, 15);
    for (int bottom = 18; bottom < 23; ++bottom) {
        // The clip cuts the circle at the left and the top, and its bottom edge moves through rows
        // 18 to 22, around the centre.
        const QK_Rect clip(12, 8, 39, bottom);
        Canvas clipped(40, 40);
        clipped.SetClipRect(clip);
        clipped.FillCircle({20, 20.3f}, 15);
        const QK_image expected = whole.Image()->View(clip);
        const QK_image actual = clipped.Image()->View(clip);
        EXPECT_EQ(MaxDifference(&expected, &actual), 0) << bottom;
        EXPECT_EQ(clip.Intersection(*clipped.InkedRect()), clipped.InkedRect());
    }
}

TEST(Shapes, NestedMasksIntersect) {
    for (const bool external : {false, true}) {
        Canvas canvas(20, 20);
        canvas.EnableExternalRaster(external);
        const auto fill = [&](unsigned mode, QK_Rect rect) {
            canvas.SetDrawMode(mode);
            canvas.FillRect(rect);
        };
        canvas.PushMask(false);
        fill(kDrawAddToMask, {2, 2, 11, 11});
        canvas.PushMask(true);
        fill(kDrawClearFromMask, {7, 0, 19, 19});
        EXPECT_EQ(canvas.CountInked(), 0);
        fill(kDrawMasked, {0, 0, 19, 19});
        // The inner mask starts full and loses columns 7 to 19, while the outer one holds 2 to 11.
        // A pixel must pass both, which leaves columns 2 to 6.
        EXPECT_EQ(canvas.InkedRect(), QK_Rect(2, 2, 6, 11));

        canvas.PopMask();
        canvas.FillRect({0, 0, 19, 19});
        // The mode is still kDrawMasked, now against the outer mask alone, which the inner one did
        // not change: 10 by 10 pixels.
        EXPECT_EQ(canvas.CountInked(), 100);
        canvas.ClearMask();
        canvas.Clear(0, 0, 0, 0);
        canvas.FillRect({0, 0, 19, 19});
        EXPECT_EQ(canvas.CountInked(), 0);
        canvas.PopMask();
        EXPECT_EQ(canvas.DrawMode(), kDrawNormal);
    }
}

TEST(Shapes, GeometryIsCutAtTheViewerPlane) {
    // A floor one unit below the eye, whose y runs away from the viewer. The horizon is row 50.
    QK_Matrix floor;
    floor.Perspective(kPiF / 2, 1.25f, 1000, 1);
    floor.Translate(0, -1, 0);
    floor.Rotate(X_AXIS, -kPiF / 2);
    const QK_Vector2 path[] = {{0, 5}, {0, 2}, {0, -2}, {0, -5}};
    const std::function<void(Canvas&)> drawings[] = {
        [](Canvas& c) {
            EXPECT_TRUE(c.FillPolygon({{0, 5}, {5, -5}, {-3, -5}}));
        },
        [](Canvas& c) {
            c.FillCircle({0, 0}, 5);
        },
        [](Canvas& c) { c.DrawLine(0, 5, 0, -5); },
        [&](Canvas& c) { c.DrawBezier(path); },
        [&](Canvas& c) { c.DrawBezierThick(path, 8, 8); },
    };
    for (const bool external : {false, true}) {
        for (const auto& draw : drawings) {
            SCOPED_TRACE(&draw - drawings);
            Canvas canvas(100, 100);
            canvas.SetViewMode(VIEW_MODE_VECTOR);
            canvas.BeginDraw();
            canvas.ApplyMatrix(floor);
            canvas.EnableExternalRaster(external);
            draw(canvas);
            // The field of view is 90 degrees, so a floor point at distance d falls on row 50 + 50
            // / d. The far end at 5 is on row 60 and the cut at 1.25 on row 90: row 88 is inked
            // and row 95 is not.
            EXPECT_TRUE(canvas.IsInked(50, 65) && canvas.IsInked(50, 88));
            EXPECT_GE(canvas.InkedRect().value().top, 58);
            EXPECT_FALSE(canvas.IsInked(50, 95));
        }
    }
}
