/*
 * Measures thick Bezier strokes, first as the chords and ribs that StrokeOutline works with, then
 * as ink on a canvas. Many of the canvas tests share one level curve and vary width, range, caps,
 * smoothing or noise. These settings belong to the canvas and must be made before DrawBezierThick,
 * which takes the curve, its start and end widths and, if wanted, a range of t.
 */
#include <gtest/gtest.h>

#include "gfx/draw/stroke_outline.h"
#include "tests/gfx/support/canvas.h"
#include "tests/gfx/support/test_images.h"

namespace {

// Evenly spaced control points make x run evenly with t, as x = 20 + 60t, so a column gives its t
// directly.
constexpr QK_Vector2 kLevel[] = {{20, 20}, {40, 20}, {60, 20}, {80, 20}};

}  // namespace

TEST(Strokes, ChordCountsAreEvenAndBounded) {
    const QK_Vector2 curve[] = {{0, 0}, {10, 0}, {13, 0}, {23, 0}};
    EXPECT_EQ(BezierChordCount(curve, 5, 128), 4);
    EXPECT_EQ(BezierChordCount(curve, 4, 128), 6);
    // The result stays between 2 and the limit: a very loose tolerance still gives 2 chords, and a
    // tolerance of 0 gives the full 128.
    EXPECT_EQ(BezierChordCount(curve, 100, 128), 2);
    EXPECT_EQ(BezierChordCount(curve, 0, 128), 128);
}

// A whole curve takes all its ribs at once; a range that starts just after 0 counts its ribs one by one, and must
// come to the same.
TEST(Strokes, AWholeCurveHasTheRibsOfARangeThatOnlyJustHoldsIt) {
    const QK_Vector2 curve[] = {{0, 0}, {30, 40}, {60, -10}, {90, 30}};
    StrokeShape shape;
    shape.points = curve;
    shape.startWidth = 6;
    shape.endWidth = 2;
    shape.tolerance = 4;
    shape.maxSubdivision = 64;
    StrokeOutline whole, inside;
    ASSERT_TRUE(whole.Build(shape));
    shape.t0 = kEpsilon / 2;
    shape.t1 = 1;
    ASSERT_TRUE(inside.Build(shape));

    const int chords = BezierChordCount(curve, shape.tolerance, shape.maxSubdivision);
    // A rib stands at both ends of every chord, hence one rib more than there are chords.
    ASSERT_EQ(whole.Ribs().size(), size_t(chords) + 1);
    ASSERT_EQ(inside.Ribs().size(), whole.Ribs().size());
    for (size_t i = 0; i < whole.Ribs().size(); ++i) {
        const StrokeRib& rib = whole.Ribs()[i];
        EXPECT_EQ(rib.t, StepParameter(int(i), chords)) << i;
        EXPECT_EQ(rib.left, inside.Ribs()[i].left) << i;
        EXPECT_EQ(rib.right, inside.Ribs()[i].right) << i;
    }
}

TEST(Strokes, WidthsTaperAlongASmoothStep) {
    Canvas canvas(100, 40);
    canvas.EnableExternalRaster(true);
    canvas.DrawBezierThick(kLevel, 20, 4);
    // Adds up the coverage of a column, so partly covered pixels count as fractions and the sum is
    // the width of the stroke there. The centre of column 50, for example, stands for t = 30.5 /
    // 60.
    const auto thickness = [&](int x) {
        float sum = 0;
        for (int y = 0; y < canvas.Height(); ++y)
            sum += canvas.PixelColor(x, y).a / 255.0f;
        return sum;
    };
    for (const int x : {20, 35, 50, 79})
        EXPECT_NEAR(thickness(x), QK_Math::Slerp((x + 0.5f - 20) / 60, 20, 4), 0.15) << x;
    EXPECT_NEAR(thickness(19), 0.7 * 20, 0.15) << "the overlap with the stroke before";
    EXPECT_EQ(thickness(80), 0);
}

TEST(Strokes, RangesAndCapsSetTheExtent) {
    const struct {
        float t0;
        float t1;
        QK_bezierOptions options;
        std::optional<QK_Rect> inked;
    } cases[] = {
        {-1, 2, {}, QK_Rect(21, 15, 80, 25)},
        {0.25f, 0.75f, {}, QK_Rect(35, 15, 64, 25)},
        {-1, 2, {.startCap = true}, QK_Rect(15, 15, 80, 25)},
        {-1, 2, {.endCap = true}, QK_Rect(21, 15, 85, 25)},
        {-1, 1, {.endCap = true}, QK_Rect(21, 15, 80, 25)},
        {-1, 0.5f, {.endCap = true}, QK_Rect(21, 15, 55, 25)},
        {1.5f, 2, {.startCap = true, .endCap = true}, std::nullopt},
    };
    // A range that goes past 0 or 1 is cut to the curve, and one wholly past 1 draws nothing. The
    // end cap adds five columns, from 80 to 85, or to 55 when t1 = 0.5 ends the stroke at x = 50.
    // With t1 at exactly 1 no end cap shows.
    for (const auto& [t0, t1, options, inked] : cases) {
        Canvas canvas(100, 40);
        // Off the pixels' centres, so that each side of the stroke covers whole rows and columns.
        canvas.Translate(0.1f, 0.1f);
        canvas.SetSpecialBezierOptions(options);
        canvas.DrawBezierThick(kLevel, 11, 11, t0, t1);
        EXPECT_EQ(canvas.InkedRect(), inked) << t0 << " to " << t1;
    }
}

TEST(Strokes, SmoothingNarrowsAStrokeTwiceToMakeRoomForItsRim) {
    Canvas canvas(100, 40);
    canvas.SetSmoothing(true);
    canvas.DrawBezierThick(kLevel, 10, 10);
    EXPECT_EQ(canvas.PixelColor(50, 16).a, 255);
    EXPECT_EQ(canvas.PixelColor(50, 23).a, 255);
    EXPECT_LT(canvas.PixelColor(50, 15).a, 128);
    EXPECT_LT(canvas.PixelColor(50, 25).a, 128);
}

TEST(Strokes, HandlesWithoutLengthStillGiveSquareEnds) {
    // The handles sit on the end points, so the derivative is zero at both ends and gives no
    // direction there. The 11 by 20 pixels, all inked, show that the ends are square even so.
    const QK_Vector2 upright[] = {{20, 10}, {20, 10}, {20, 30}, {20, 30}};
    Canvas canvas(40, 40);
    canvas.Translate(0.1f, 0);
    canvas.DrawBezierThick(upright, 11, 11);
    EXPECT_EQ(canvas.InkedRect(), QK_Rect(15, 10, 25, 29));
    EXPECT_EQ(canvas.CountInked(), 11 * 20);
}

/// A curve without length has no direction: it shows only as its caps, with either rasterizer and smoothed or not.
TEST(Strokes, APointShowsOnlyAsItsCaps) {
    const QK_Vector2 point[] = {{20, 20}, {20, 20}, {20, 20}, {20, 20}};
    for (const bool exact : {false, true}) {
        for (const bool smooth : {false, true}) {
            for (const bool caps : {false, true}) {
                Canvas canvas(40, 40);
                canvas.EnableExternalRaster(exact);
                canvas.SetSmoothing(smooth);
                canvas.SetSpecialBezierOptions({.startCap = caps, .endCap = caps});
                canvas.DrawBezierThick(point, 12, 12);
                // A radius of 6 gives an area of 113 and one of 5.5 gives 95, both within 25 of
                // 110. Without caps the allowance is 0, so not one pixel may show.
                const int inked = canvas.CountInked();
                // A disc 11 or 12 pixels wide, with its soft edge.
                EXPECT_NEAR(inked, caps ? 110 : 0, caps ? 25 : 0) << exact << smooth << caps;
            }
        }
    }
}

/// A curve only just longer than a point, whose steps are too short for a direction, shows no more than a longer one
/// does: it drew a blot across itself.
TEST(Strokes, ACurveAlmostWithoutLengthShowsNoMoreThanALongerOne) {
    const auto inked = [](float length, bool exact, bool smooth) {
        // Near 20, floats are about 1.9e-6 apart. With a length of 1e-6 the first three points
        // therefore fall together and the last lies one step further on.
        const QK_Vector2 curve[] = {{20, 20}, {20 + length / 3, 20}, {20 + length * 2 / 3, 20}, {20 + length, 20}};
        Canvas canvas(40, 40);
        canvas.EnableExternalRaster(exact);
        canvas.SetSmoothing(smooth);
        canvas.DrawBezierThick(curve, 12, 12);
        return canvas.CountInked();
    };
    for (const bool exact : {false, true}) {
        for (const bool smooth : {false, true}) {
            for (const float length : {1e-6f, 2e-6f, 1e-5f, 1e-3f})
                EXPECT_LE(inked(length, exact, smooth), inked(0.5f, exact, smooth)) << length << exact << smooth;
        }
    }
}

TEST(Strokes, AWideStrokeShowsWhenItsCentreLineIsOffTheTarget) {
    Canvas canvas(100, 40);
    // The centre line lands at y = -3.1, above the canvas, but half the width is 10.5 and reaches
    // down to 7.4, so seven rows show.
    canvas.Translate(0, -23.1f);
    canvas.DrawBezierThick(kLevel, 21, 21);
    EXPECT_EQ(canvas.CountInkedInColumn(50), 7);
}

TEST(Strokes, NoiseAlongACurveMovesWithTheShape) {
    Canvas canvas(100, 80);
    canvas.EnableExternalRaster(true);
    canvas.EnableBezierNoise(8, 16, 3);
    canvas.SetBezierNoiseControlPoints(kLevel);
    canvas.DrawBezierThick(kLevel, 4, 4);
    // This must be measured before the second stroke, which would stretch the rectangle. A plain
    // stroke 4 wide would not be taller than 5 rows, so a greater height shows that the noise
    // displaced it.
    EXPECT_GT(canvas.InkedRect()->Height(), 5);
    canvas.Translate(0, 40);
    canvas.DrawBezierThick(kLevel, 4, 4);
    const QK_image upper = canvas.Image()->View({0, 0, 99, 39});
    const QK_image lower = canvas.Image()->View({0, 40, 99, 79});
    EXPECT_LE(MaxDifference(&upper, &lower), 2);
}
