/*
 * Moves sample points through matrices and compares where they land, within 1e-4, with hand-worked
 * positions or with the same points moved by another route. An operation appended to a matrix acts
 * after those already in it, and the expected values rest on that order. Basic steps are checked
 * against fixed results, composition and inversion by agreement between two routes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "raster3d/pb_matrix3d.h"

namespace {

// Mixes two rotations, an uneven scale and a translation, so that swapping or dropping a factor
// moves the result. No scale factor is 0, which keeps the matrix invertible.
CPB_Matrix3d Sample() {
    CPB_Matrix3d m;
    m.Identity();
    m.RotateXY(0.3f);
    m.RotateXZ(-1.1f);
    m.Scale({2, 0.5f, 3});
    m.Translate({4, -5, 6});
    return m;
}

void ExpectNear(const CPB_Point3d& a, const CPB_Point3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(Matrix3d, TransformsAndComposesInOrder) {
    CPB_Matrix3d m;
    m.Identity();
    CPB_Point3d p{1, 2, 3};
    m.TransformPoint(p);
    ExpectNear(p, {1, 2, 3});
    m.RotateXY(0.5f);
    CPB_Point3d x{1, 0, 0};
    m.TransformPoint(x);
    ExpectNear(x, {std::cos(0.5f), -std::sin(0.5f), 0});

    CPB_Matrix3d s;
    s.Identity();
    s.Scale({2, 2, 2});
    s.Translate({1, 0, 0});
    CPB_Point3d q{1, 1, 1};
    s.TransformPoint(q);
    ExpectNear(q, {3, 2, 2});  // translation after the scale is not scaled
    CPB_Matrix3d t;
    t.Identity();
    // Translating first puts the offset under the scale: (1 + 1) * 2 = 4 in x, against 1 * 2 + 1 =
    // 3 above.
    t.Translate({1, 0, 0});
    t.Scale({2, 2, 2});
    CPB_Point3d r{1, 1, 1};
    t.TransformPoint(r);
    ExpectNear(r, {4, 2, 2});

    const CPB_Matrix3d a = Sample(), b = s;
    CPB_Matrix3d ab;
    ab.ConcatMatrices(a, b);
    CPB_Point3d viaBoth{0.3f, -2, 7}, stepwise = viaBoth;
    ab.TransformPoint(viaBoth);
    // Steps through a and then b, the order in which ConcatMatrices(a, b) applies its arguments.
    a.TransformPoint(stepwise);
    b.TransformPoint(stepwise);
    ExpectNear(viaBoth, stepwise);
    CPB_Point3d after{1, 2, 3}, before{1, 2, 3};
    a.ConcatAfter(b).TransformPoint(after);
    b.ConcatBefore(a).TransformPoint(before);
    ExpectNear(after, before);
}

TEST(Matrix3d, InverseUndoesAndSingularGivesZero) {
    const CPB_Matrix3d m = Sample();
    const CPB_Matrix3d inv = m.Inverse();
    CPB_Point3d p{1.5f, -2, 0.25f};
    const CPB_Point3d start = p;
    m.TransformPoint(p);
    inv.TransformPoint(p);
    ExpectNear(p, start);
    CPB_Matrix3d copy = m;
    copy.Invert();
    EXPECT_NEAR(copy.tx, inv.tx, 1e-5f);

    CPB_Matrix3d flat;
    flat.Identity();
    flat.Scale({1, 0, 1});
    const CPB_Matrix3d zero = flat.Inverse();
    for (const float* e = &zero.m00; e <= &zero.tz; ++e)
        EXPECT_EQ(*e, 0.0f);
}

TEST(Matrix3d, VerticesAndBoxes) {
    CPB_Matrix3d m;
    m.Identity();
    m.Translate({1, 1, 1});
    const float flat[4] = {1, 2, 3, 4};
    float out[6];
    // The input has two floats a vertex; the absent z counts as 0, so the translation alone gives
    // 1.
    m.TransformVertices(out, 3, flat, 2, 2, 1);
    EXPECT_EQ(out[2], 1.0f);
    EXPECT_EQ(out[5], 1.0f);
    EXPECT_EQ(out[0], 2.0f);

    CPB_Rect3d box{0, 0, 0, 1, 1, 5};
    m.TransformRect(box, 1);
    EXPECT_EQ(box.maxZ, 1.0f);  // the back face's z is not looked at
    CPB_Rect3d whole{0, 0, 0, 1, 1, 5};
    m.TransformRect(whole, 0);
    EXPECT_EQ(whole.maxZ, 6.0f);
    EXPECT_EQ(whole.minX, 1.0f);
}
