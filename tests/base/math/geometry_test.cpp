/*
 * Checks rectangles, vectors, bounding boxes, matrices and the circle packer against results that
 * can mostly be worked out by hand. Each test builds its own objects, so none depends on another's
 * state or order. Near takes over from exact comparison where rotation, projection or normalizing
 * can leave rounding error.
 */
#include <gtest/gtest.h>

#include "base/math/qk_circle_packer.h"
#include "base/math/qk_matrix.h"
#include "base/math/qk_rect.h"

namespace {

constexpr float kQuarterTurn = kPiF / 2;

testing::AssertionResult Near(const QK_Vector3& actual, const QK_Vector3& expected) {
    if ((actual - expected).Mag() < 1e-4f)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << actual.x << ", " << actual.y << ", " << actual.z;
}

TEST(Rect, EdgesAreInclusive) {
    EXPECT_TRUE(QK_Rect().IsEmpty());
    // Right and bottom edges belong to the rectangle, so a size is the difference plus one, even
    // when empty.
    EXPECT_EQ(QK_Rect().Size(), QK_Point(1, 1));

    const QK_Rect rect(0, 0, 9, 9);
    EXPECT_TRUE(rect.Contains({9, 9}));
    EXPECT_TRUE(rect.Intersects({9, 0, 20, 5}));
    EXPECT_FALSE(rect.Intersects({10, 0, 20, 5}));

    QK_Rect reversed(20, 5, 3, -4);
    EXPECT_TRUE(rect.Clip(reversed));
    EXPECT_EQ(reversed, QK_Rect(3, 0, 9, 5));
}

TEST(Rect, ClipsSegments) {
    const QK_Rect rect(0, 0, 99, 99);
    // y falls 2.5 per step in x, so the line enters at (0, 50 - 25) and meets y = 0 at x = 10.
    QK_Point a(-10, 50);
    QK_Point b(50, -100);
    EXPECT_TRUE(rect.Clip(a, b));
    EXPECT_EQ(a, QK_Point(0, 25));
    EXPECT_EQ(b, QK_Point(10, 0));

    // Every point has x + y = -5, missing the corner (0, 0), although the bounding boxes overlap.
    float x1 = -10, y1 = 5, x2 = 5, y2 = -10;
    EXPECT_FALSE(rect.Clip(x1, y1, x2, y2)) << "passes outside the corner";
}

TEST(Rect, ClippedEndsAreInsideHoweverLongTheSegment) {
    const QK_Rect rect(10, 20, 1900, 1000);
    SeededRandom random;
    // The random shift of 0 to 23 bits mixes short segments with ones whose extent no longer fits
    // in 32 bits.
    const auto coordinate = [&] { return (random.Next() % 2 ? 1 : -1) * (random.Next() >> random.Next() % 24); };
    int visible = 0;
    for (int i = 0; i < 20000; ++i) {
        QK_Point a{coordinate(), coordinate()};
        QK_Point b{coordinate(), coordinate()};
        if (rect.Clip(a, b)) {
            ++visible;
            ASSERT_TRUE(rect.Contains(a) && rect.Contains(b));
        }
    }
    // Guards against passing merely because hardly any segment was visible.
    EXPECT_GT(visible, 100);
}

TEST(Rect, FitsAnotherInItsMiddle) {
    QK_Rect tall(0, 0, 49, 99);
    QK_Rect wide(0, 0, 99, 49);
    QK_Rect(0, 0, 99, 99).ScaleRectToFit(tall);
    QK_Rect(0, 0, 99, 99).ScaleRectToFit(wide);
    EXPECT_EQ(tall, QK_Rect(24, 0, 74, 99));
    EXPECT_EQ(wide, QK_Rect(0, 24, 99, 74));
}

TEST(Vector, DegenerateOnesGetADirection) {
    EXPECT_EQ(QK_Vector2().Norm(), QK_Vector2(0, 1));
    EXPECT_EQ(QK_Vector3(5e-7f, 0, 0).Norm(), QK_Vector3(0, 0, 1));
}

TEST(Vector, OrthogonalsMakeAFrame) {
    // Even the zero normal must yield two perpendicular unit vectors.
    for (const QK_Vector3& normal : {QK_Vector3(), {5, 1, 2}, {0, -3, 0}, {1, 2, -7}}) {
        QK_Vector3 u;
        QK_Vector3 v;
        normal.GetOrthogonals(&u, &v);
        EXPECT_TRUE(Near({u.Dot(normal), v.Dot(normal), u.Dot(v)}, {}));
        EXPECT_TRUE(Near({u.Mag(), v.Mag(), 0}, {1, 1, 0}));
    }
}

// X and Y both measure 2, so neither is strictly larger and Z is answered; MaxDimension then
// reports the extent of Z, 0.
TEST(BBox, TiesAnswerTheLastAxis) {
    QK_BBox box;
    box.AccumulatePoint(QK_Vector3(0, 0, 0));
    box.AccumulatePoint(QK_Vector3(2, 2, 0));
    EXPECT_EQ(box.MaxAxis(), Z_AXIS);
    EXPECT_EQ(box.MaxDimension(), 0);
    EXPECT_EQ(box.MaxAxis2D(), Y_AXIS);
    EXPECT_EQ(box.MaxDimension2D(), 2);
}

TEST(BBox, AssignedCornersCountButAnUntouchedBoxDoesNot) {
    QK_BBox box;
    box.fMin.Set(1, 5, 0);
    box.fMax.Set(4, 2, 0);
    box.Normalize();
    box.AccumulateBBox(QK_BBox());
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_EQ(box.fMin, QK_Vector3(1, 2, 0));
    EXPECT_EQ(box.fMax, QK_Vector3(4, 5, 0));

    QK_Matrix turn;
    turn.Rotate(Z_AXIS, kQuarterTurn);
    // A quarter turn sends (x, y) to (-y, x), so y from 2 to 5 becomes x from -5 to -2.
    turn.Transform(box);
    EXPECT_TRUE(Near(box.fMin, {-5, 1, 0}));
    EXPECT_TRUE(Near(box.fMax, {-2, 4, 0}));

    QK_BBox untouched;
    turn.Transform(untouched);
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST(Matrix, WhatIsAddedLastAppliesFirst) {
    QK_Matrix matrix;
    // The point is sheared to (1, 2, 6), scaled to (2, 4, 12), then moved 5 along x.
    matrix.Translate(5, 0, 0);
    matrix.Scale(2, 2, 2);
    matrix.Shear(Y_AXIS, 0.5f, 3);
    EXPECT_EQ(matrix.Transformed(QK_Vector3(0, 2, 0)), QK_Vector3(7, 4, 12));
}

TEST(Matrix, TurnsAsVectorsDo) {
    // Indexed by the axis constants, so the rows must keep their order; NEGX_AXIS leaves the point
    // unchanged.
    const QK_Vector3 expected[] = {{1, -3, 2}, {3, 2, -1}, {-2, 1, 3}, {1, 2, 3}};
    for (int axis : {X_AXIS, Y_AXIS, Z_AXIS, NEGX_AXIS}) {
        QK_Matrix matrix;
        matrix.Rotate(axis, kQuarterTurn);
        QK_Vector3 point(1, 2, 3);
        EXPECT_TRUE(Near(matrix.Transformed(point), expected[axis]));
        point.Rotate(axis, kQuarterTurn);
        EXPECT_TRUE(Near(point, expected[axis]));
        matrix.ReverseTransform(point);
        EXPECT_TRUE(Near(point, {1, 2, 3}));
    }
}

TEST(Matrix, AimsAlongADirection) {
    const QK_Vector3 from = QK_Vector3(1, 2, 3).Norm();
    const QK_Vector3 to = QK_Vector3(-2, 1, 0.5f).Norm();
    QK_Matrix turn;
    turn.RotateVecToVec(from, to);
    EXPECT_TRUE(Near(turn.Transformed(from), to));

    const QK_Vector3 eye(4, 5, 6);
    QK_Matrix view;
    view.Lookat(eye, eye + to);
    EXPECT_TRUE(Near(view.Transformed(eye + to), {0, 0, -1}));
}

TEST(Matrix, ProjectsAndInverts) {
    QK_Matrix camera;
    camera.Perspective(kQuarterTurn, 1, 10, 2);
    QK_Vector3 point(2, 1, -1);
    camera.TransformHomo(point);
    EXPECT_TRUE(Near(point, {1, 1, 1}));
    // With z = 0 the divisor w is 0, yet y stays finite, as if divided by 1e-6.
    EXPECT_FLOAT_EQ(camera.Transformed(QK_Vector2(0, 1)).y, 1e6f) << "in the plane of the eye";

    // Added after the projection, the view applies before it, so points are first brought into eye
    // space.
    camera.Lookat({1, 2, 3}, {0, 1, -1});
    point.Set(0.5f, 1, -2);
    camera.TransformHomo(point);
    camera.Inverse().TransformHomo(point);
    EXPECT_TRUE(Near(point, {0.5f, 1, -2}));
}

TEST(CirclePacker, SharesThePushUnlessOneIsLocked) {
    for (bool locked : {false, true}) {
        QK_CirclePacker packer;
        packer.AddCircle({0, 0}, 1, locked, 7);
        packer.AddCircle({1, 0}, 1, false, 8);
        EXPECT_EQ(packer.PackCircles(1), 2);
        // The centres are 1 apart but the radii add up to 2: each circle moves 0.5, or the free
        // one moves 1.
        EXPECT_EQ(packer.CircleCenter(0), QK_Vector2(locked ? 0 : -0.5f, 0));
        EXPECT_EQ(packer.CircleCenter(1), QK_Vector2(locked ? 2 : 1.5f, 0));
        EXPECT_EQ(packer.CircleUserData(2), 0);
    }
}

// Coinciding centres give no direction to push along, yet every pair must separate; 1.9 instead of
// 2 tolerates a slightly unsettled packing.
TEST(CirclePacker, PartsCirclesOnOneSpot) {
    QK_CirclePacker packer;
    for (int i = 0; i < 9; ++i)
        packer.AddCircle({3, 4}, 1, false, i);
    packer.PackCircles(200);
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < i; ++j)
            EXPECT_GT((packer.CircleCenter(i) - packer.CircleCenter(j)).Mag(), 1.9f);
    }
}

}  // namespace
