/*
 * Checks rounding, angle wrapping, random generators, noise, curve interpolation, line and plane
 * geometry, and colour conversion. Expected values come from hand calculation, from the C library,
 * or from a simpler function of the same library, such as RoundToByte for colours. Many cases feed
 * in NaN, infinities or huge values, because the functions must still return something within
 * their range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/math/curve_spacing.h"
#include "base/math/qk_color_vector.h"
#include "base/math/qk_math.h"
#include "base/math/qk_random_number_generator.h"
#include "base/math/seeded_random.h"

namespace {

TEST(Numeric, RoundsHalfAwayFromZeroAndSaturates) {
    const std::pair<double, int> cases[] = {{0.5, 1},        {-0.5, -1},           {2.49, 2}, {-2.5, -3},
                                            {1e30, INT_MAX}, {-INFINITY, INT_MIN}, {NAN, 0}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(RoundToInt(value), rounded) << value;
}

TEST(Numeric, WrapsAnyAngle) {
    EXPECT_NEAR(WrapAnglePositive(-1), kTwoPi - 1, 1e-6);
    EXPECT_NEAR(WrapAngleSigned(4 + 3 * kTwoPiF), 4 - kTwoPi, 1e-5);
    // Adding a full turn to -1e-9f rounds to kTwoPiF itself, which the half-open range excludes. A
    // NaN result would fail both comparisons, so even NaN and infinity must become ordinary
    // angles.
    for (float angle : {-1e-9f, kTwoPiF, 1e30f, INFINITY, NAN}) {
        EXPECT_TRUE(WrapAnglePositive(angle) >= 0 && WrapAnglePositive(angle) < kTwoPiF) << angle;
        EXPECT_LE(std::fabs(WrapAngleSigned(angle)), kPiF) << angle;
    }
}

TEST(SeededRandom, FollowsTheCLibrary) {
    for (unsigned seed : {0u, 1u, 666u, 0x7FFFFFFFu, 0xFEDCBA98u}) {
        SeededRandom generator(seed);
        srandom(seed);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(generator.Next(), random()) << "seed " << seed;
    }
}

TEST(RandomNumberGenerator, IsTheMersenneTwisterAndCopiesContinue) {
    QK_RandomNumberGenerator generator;
    generator.Seed(5489);
    // 5489 is the usual default seed of MT19937, and this is its well-known first output. Random
    // returns the next output halved, and the copy continues from the same position.
    EXPECT_EQ(generator.genrand_int32(), 3499211612u);
    QK_RandomNumberGenerator copy = generator;
    EXPECT_EQ(generator.Random(), 581869302 / 2);
    EXPECT_EQ(copy.Random(), 581869302 / 2);
}

TEST(RandomNumberGenerator, CopiesOfASeedNotYetDrawnFromStartAtIt) {
    QK_RandomNumberGenerator generator(1);
    // Drawing once leaves state from seed 1 behind, so a copy that took this state but missed the
    // later Seed would give the wrong number.
    generator.genrand_int32();
    generator.Seed(5489);
    const QK_RandomNumberGenerator copy = generator;
    QK_RandomNumberGenerator assigned(7);
    assigned = copy;
    for (QK_RandomNumberGenerator* each : {&generator, &assigned})
        EXPECT_EQ(each->genrand_int32(), 3499211612u);
    EXPECT_EQ(QK_RandomNumberGenerator(copy).genrand_int32(), 3499211612u);
}

TEST(Noise, InterpolatesTheSeededLattice) {
    SeededRandom lattice(666);
    const float first = lattice.NextSigned();
    const float second = lattice.NextSigned();
    // The third argument scales the point, 0.125 * 2 = 0.25, and the second scales the result. The
    // lattice's first two values are neighbours along z.
    EXPECT_NEAR(QK_Math::Noise({0, 0, 0.125f}, 3, 2), 3 * QK_Math::Lerp(0.25f, first, second), 0.03f);
    // The lattice repeats, so -32 and 32 land on 0 and -63.75 on 0.25, between the same two
    // values.
    EXPECT_NEAR(QK_Math::Noise({-32, 32, -63.75f}, 1, 1), QK_Math::Lerp(0.25f, first, second), 0.01f);
    EXPECT_EQ(QK_Math::Noise({1, 2, 3}, -1, 1), 0);
    EXPECT_LE(std::fabs(QK_Math::Noise({NAN, 1e30f, -INFINITY}, 1, 1)), 1);
}

TEST(Noise, TurbulenceSumsTenOctavesAndAlwaysEnds) {
    const QK_Vector3 point(3.3f, 4.4f, 5.5f);
    // The sum must be built in the same order as in Turbulence, since the comparison is exact and
    // float addition depends on order.
    float sum = 0;
    for (int octave = 0; octave < 10; ++octave)
        sum += std::fabs(QK_Math::Noise(point, std::ldexp(8.0f, -octave), std::ldexp(1.0f, -octave)));
    EXPECT_EQ(QK_Math::Turbulence(point, 8, 1), sum);
    // Halving never shrinks infinity or NaN, so a loop waiting for that would not end; these
    // frequencies give 0.
    for (float frequency : {INFINITY, NAN, 0.0f, -1.0f})
        EXPECT_EQ(QK_Math::Turbulence(point, 1, frequency), 0) << frequency;
}

TEST(Interpolation, FindsTheBezierValueAtATime) {
    // The control points bunch up in x, so x is not proportional to t: t = 0.5 gives x = 17.625
    // and y = 0.5. The function must solve for t first.
    const QK_Vector2 points[] = {{10, 0}, {18, 0}, {19, 1}, {20, 1}};
    for (float t : {0.0f, 0.1f, 0.5f, 0.85f, 1.0f}) {
        const QK_Vector2 on = QK_Math::BezierPoint(t, points);
        EXPECT_NEAR(QK_Math::SplineInterp(on.x, points[0], points[1], points[2], points[3]), on.y, 0.01f) << t;
    }
}

TEST(Interpolation, SplinesFollowALineAndDoNotOvershoot) {
    EXPECT_NEAR(QK_Math::SplineInterp4(12.5f, {0, 0}, {10, 1}, {20, 2}, {30, 3}), 1.25f, 1e-5f);
    EXPECT_NEAR(QK_Math::SplineInterp3(12.5f, {0, 0}, {10, 1}, {20, 2}, {30, 3}), 1.25f, 1e-5f);
    EXPECT_NEAR(QK_Math::Cerp(0.25f, 0, 1, {-1, 1}, {-1, 1}), 0.25f, 1e-3f);
    // The last point drops steeply to -5, which must not lift the curve above 1 beforehand.
    for (float x = 0; x <= 10; x += 0.5f)
        EXPECT_LE(QK_Math::SplineInterp4(x, {0, 0}, {0, 0}, {10, 1}, {20, -5}), 1) << x;
}

TEST(CurveSpacing, TurnsDistanceIntoParameter) {
    const QK_Vector2 straight[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    // The table is an opaque pointer that must be released with FreeCurveSpacing; the EXPECT
    // checks in between let a failing test still reach that call.
    void* table = QK_Math::ComputeCurveSpacing(10, straight);
    EXPECT_NEAR(QK_Math::CurveLength(table), 3, 1e-5f);
    // Evenly spaced control points make distance equal 3t, so 1.5 gives 0.5; distances outside 0
    // to 3 clamp to the ends.
    for (const auto& [distance, t] : {std::pair{-1.0f, 0.0f}, {0, 0}, {1.5f, 0.5f}, {2, 2 / 3.0f}, {4, 1}})
        EXPECT_NEAR(QK_Math::BezierDistanceToTVal(distance, straight, table), t, 1e-5f);
    QK_Math::FreeCurveSpacing(table);

    // Four equal points make a curve of zero length, where dividing by the length would give NaN.
    const QK_Vector2 collapsed[4];
    EXPECT_EQ(QKi_SpacingData(10, collapsed).DistanceToTVal(0), 0);
}

TEST(Geometry, IntersectsLinesAndPlanes) {
    QK_Vector2 point(9, 9);
    EXPECT_FALSE(QK_Math::IntersectLines({0, 0}, {1, 1}, {1, 0}, {2, 1}, point));
    EXPECT_EQ(point, QK_Vector2(9, 9));
    // The second segment stops at y = 1, so the result is false, but the point still receives the
    // crossing of the extended lines. Parallel lines leave it untouched.
    EXPECT_FALSE(QK_Math::IntersectLineSegments({0, 0}, {4, 0}, {3, 2}, {3, 1}, point));
    EXPECT_EQ(point, QK_Vector2(3, 0));
    EXPECT_TRUE(QK_Math::IntersectLineSegments({0, 0}, {4, 0}, {3, 2}, {3, -1}, point));

    float a, b, c, d, z;
    // The three points lie on z = 1 + x + 2y, which gives 7 at (2, 2).
    ASSERT_TRUE(QK_Math::ComputePlaneEquation({0, 0, 1}, {1, 0, 2}, {0, 1, 3}, a, b, c, d));
    ASSERT_TRUE(QK_Math::PointOnPlaneSolveZ(a, b, c, d, 2, 2, z));
    EXPECT_NEAR(z, 7, 1e-5f);
}

TEST(ColorVector, ConvertsToBytesAndPixels) {
    for (int value = 0; value < 256; ++value) {
        const rgb_color color{static_cast<uint8_t>(value), 0, 255, static_cast<uint8_t>(255 - value)};
        ASSERT_TRUE(QK_ColorVector(color).AsColorStruct() == color) << value;
    }
    // From the high byte down the order is blue, green, red, alpha: 1.7 saturates to FF, -0.2
    // gives 00, 0.5 rounds up to 80 and NaN gives 00.
    EXPECT_EQ(QK_ColorVector(0.5f, -0.2f, 1.7f, NAN).As32bitColor(), 0xFF008000u);
    EXPECT_EQ(QK_ColorVector(1, 0, 0).As16bitColor(), 0xF800);
    EXPECT_EQ(QK_ColorVector(1, 0, 0).As15bitColor(), 0x7C00);
    EXPECT_EQ(QK_ColorVector(238 / 255.0f, 0, 0).As8bitColor(), 215);
    EXPECT_EQ((QK_ColorVector(0, 0, 0, 0.5f) + QK_ColorVector()).a, 0.5f);
}

TEST(ColorVector, RoundsEveryChannelAsRoundToByteDoes) {
    // A failed ASSERT only leaves this lambda, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    const auto check = [](float value) {
        const rgb_color color = QK_ColorVector(value, value, value, value).AsColorStruct();
        const uint8_t expected = RoundToByte(value * 255);
        ASSERT_TRUE(color.r == expected && color.g == expected && color.b == expected && color.a == expected)
            << value << " gives " << int(color.r) << ", not " << int(expected);
    };
    for (const float value : {0.0f, -0.0f, 1.0f, NAN, -NAN, INFINITY, -INFINITY, 1e-45f, -1e-45f, 3e38f, -3e38f})
        ASSERT_NO_FATAL_FAILURE(check(value));
    // Where each byte begins, and a float to either side.
    for (int byte = 0; byte <= 256; ++byte) {
        // Byte 128, for example, begins at 127.5 / 255 = 0.5. Byte 256 does not exist, so its
        // start tests saturation above 1.
        const float start = (float(byte) - 0.5f) / 255;
        for (const float value : {std::nextafter(start, -1.0f), start, std::nextafter(start, 2.0f)})
            ASSERT_NO_FATAL_FAILURE(check(value));
    }
    // Floats from all over their range, by their bits.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFF; bits += 997) {
        float value;
        const auto word = static_cast<uint32_t>(bits);
        std::memcpy(&value, &word, sizeof value);
        if (QK_ColorVector(value, 0, 0).AsColorStruct().r != RoundToByte(value * 255)) {
            ASSERT_NO_FATAL_FAILURE(check(value));
        }
        // Each channel by itself, whatever its neighbours hold.
        const QK_ColorVector mixed(-value, value, 0.5f, value * 2);
        const rgb_color expected{RoundToByte(mixed.r * 255), RoundToByte(mixed.g * 255), RoundToByte(mixed.b * 255),
                                 RoundToByte(mixed.a * 255)};
        ASSERT_TRUE(mixed.AsColorStruct() == expected) << value;
    }
}

}  // namespace
