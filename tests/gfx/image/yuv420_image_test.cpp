/*
 * Checks the conversion of 32-bit frames to a luma plane and two colour difference planes of half
 * the size each way. Known colours are compared with whole numbers, random frames with a
 * floating-point statement of BT.709, and the vector levels with the scalar bytes. An image must
 * be initialized to the frame's size before it can be converted into.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/image/qk_base_image.h"
#include "gfx/image/vector_level.h"
#include "gfx/image/yuv420_image.h"
#include "tests/gfx/support/test_images.h"

namespace {

using enum Yuv420Image::Plane;

// Green is derived from the other two so that the weights add up to exactly 1 and a grey keeps its
// own value as luma.
constexpr double kRed = 0.2126, kBlue = 0.0722, kGreen = 1 - kRed - kBlue;

/// BT.709 at studio range, in floating point.
double ExactLuma(const rgb_color& c) {
    // Black lands on 16 and white on 16 + 219 = 235.
    return 16 + 219.0 / 255 * (kRed * c.r + kGreen * c.g + kBlue * c.b);
}

double ExactDifference(const rgb_color& c, Yuv420Image::Plane plane) {
    const double luma = kRed * c.r + kGreen * c.g + kBlue * c.b;
    // Dividing by one less the colour's own weight stretches the difference to 255 either way.
    // Pure blue has luma 18.4, and (255 - 18.4) / 0.9278 = 255, which is stored as 128 + 112 =
    // 240.
    const double difference = plane == kBlueDifference ? (c.b - luma) / (1 - kBlue) : (c.r - luma) / (1 - kRed);
    return 128 + 224.0 / 255 / 2 * difference;
}

uint8_t Sample(const Yuv420Image& image, Yuv420Image::Plane plane, int x, int y) {
    // The rows of a plane are packed, so its width is also the step from one row to the next.
    return image.PlaneBits(plane)[y * image.PlaneWidth(plane) + x];
}

TEST(Yuv420Image, StoresPrimariesAtStudioRange) {
    // The grey with alpha 0 is stored like an opaque one, since alpha plays no part: 16 + 219 *
    // 128 / 255 = 125.9, which rounds to 126.
    const struct {
        rgb_color color;
        int luma, blueDifference, redDifference;
    } cases[] = {
        {{0, 0, 0, 255}, 16, 128, 128},     {{255, 255, 255, 255}, 235, 128, 128}, {{128, 128, 128, 0}, 126, 128, 128},
        {{255, 0, 0, 255}, 63, 102, 240},   {{0, 255, 0, 255}, 173, 42, 26},       {{0, 0, 255, 255}, 32, 240, 118},
        {{255, 255, 0, 255}, 219, 16, 138}, {{0, 255, 255, 255}, 188, 154, 16},
    };
    for (const auto& c : cases) {
        const QK_BaseImage frame = SolidImage(19, 5, c.color);
        Yuv420Image image;
        ASSERT_TRUE(image.Initialize(19, 5));
        ASSERT_TRUE(ConvertToYuv420(*frame.Image(), image));
        // The stored sides are even; every sample, the doubled column and row too, is the colour's.
        EXPECT_EQ(image.PlaneWidth(kLuma), 20);
        EXPECT_EQ(image.PlaneHeight(kLuma), 6);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(Sample(image, kLuma, x, y), c.luma)
                    << testing::PrintToString(c.color) << " at " << x << ", " << y;
        }
        // Half of the stored 20 by 6, so the last sample of each row and column also covers
        // doubled pixels.
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 10; ++x) {
                ASSERT_EQ(Sample(image, kBlueDifference, x, y), c.blueDifference) << testing::PrintToString(c.color);
                ASSERT_EQ(Sample(image, kRedDifference, x, y), c.redDifference) << testing::PrintToString(c.color);
            }
        }
    }
}

// Each sample is the exact value rounded, within what fixed point loses, for every way a row ends: in the wide
// steps, after them, and at an odd last column or row, which is doubled.
TEST(Yuv420Image, RoundsEachSampleAndAveragesEachSquare) {
    for (const auto& [width, height] : {std::pair(16, 4), std::pair(21, 7), std::pair(1, 1), std::pair(10, 3)}) {
        const QK_BaseImage frame = RandomImage(width, height, unsigned(width * 31 + height));
        Yuv420Image image;
        ASSERT_TRUE(image.Initialize(width, height));
        ASSERT_TRUE(ConvertToYuv420(*frame.Image(), image));
        // Stands for the doubling: in a frame 21 wide, column 21 reads column 20 again.
        const auto colorAt = [&](int x, int y) {
            return ColorAt(frame.Image(), std::min(x, width - 1), std::min(y, height - 1));
        };
        for (int y = 0; y < image.PlaneHeight(kLuma); ++y) {
            // Rounding alone may be off by 0.5; the other 0.03 is the allowance for fixed point.
            for (int x = 0; x < image.PlaneWidth(kLuma); ++x)
                ASSERT_NEAR(Sample(image, kLuma, x, y), ExactLuma(colorAt(x, y)), 0.53)
                    << width << ": " << x << ", " << y;
        }
        for (const Yuv420Image::Plane plane : {kBlueDifference, kRedDifference}) {
            for (int y = 0; y < image.PlaneHeight(plane); ++y) {
                for (int x = 0; x < image.PlaneWidth(plane); ++x) {
                    double sum = 0;
                    // The four differences are averaged before any rounding. As the formula is
                    // linear, this equals the difference of the mean colour.
                    for (const auto& [dx, dy] : {std::pair(0, 0), std::pair(1, 0), std::pair(0, 1), std::pair(1, 1)})
                        sum += ExactDifference(colorAt(2 * x + dx, 2 * y + dy), plane);
                    ASSERT_NEAR(Sample(image, plane, x, y), sum / 4, 0.53) << width << ": " << x << ", " << y;
                }
            }
        }
    }
}

// Movies stay the same bytes on any processor: each width of vectors gives what the scalar code gives, at every width
// of frame, whole steps of the widest and any columns that they leave.
TEST(Yuv420Image, EveryWidthOfVectorsGivesTheSameBytes) {
    for (const int width : {1, 7, 8, 15, 16, 17, 24, 31, 32, 33, 50}) {
        const QK_BaseImage frame = RandomImage(width, 5, unsigned(width));
        std::vector<uint8_t> expected;
        for (const VectorLevel level : {VectorLevel::kScalar, VectorLevel::kSse2, VectorLevel::kAvx2}) {
            const ScopedVectorLevel scoped(level);
            Yuv420Image image;
            ASSERT_TRUE(image.Initialize(width, 5));
            ASSERT_TRUE(ConvertToYuv420(*frame.Image(), image));
            // Through a const reference both ends of the range below are const pointers of one
            // type, as the vector's constructor needs.
            const Yuv420Image& converted = image;
            // The planes lie one after another with luma first and the red difference last, so a
            // single range from the start of one to the end of the other takes in all three.
            const uint8_t* end = converted.PlaneBits(kRedDifference) +
                                 size_t(converted.PlaneWidth(kRedDifference)) * converted.PlaneHeight(kRedDifference);
            const std::vector<uint8_t> bytes(converted.PlaneBits(kLuma), end);
            // The scalar level comes first and fills this in, so the wider levels are compared
            // with it.
            if (expected.empty())
                expected = bytes;
            ASSERT_EQ(bytes, expected) << "width " << width << ", level " << int(level);
        }
    }
}

TEST(Yuv420Image, RefusesAFrameOfAnotherSize) {
    const QK_BaseImage frame = SolidImage(8, 8, {10, 20, 30, 255});
    Yuv420Image image;
    // A width of 0 is refused and leaves an image that cannot be converted into, yet a later call
    // with a proper size makes it usable.
    EXPECT_FALSE(image.Initialize(0, 8));
    EXPECT_FALSE(ConvertToYuv420(*frame.Image(), image));
    ASSERT_TRUE(image.Initialize(8, 6));
    EXPECT_FALSE(ConvertToYuv420(*frame.Image(), image));
    // Luma is at least 16 for any colour, so a 0 here shows that the refused conversion wrote
    // nothing to this sample.
    EXPECT_EQ(Sample(image, kLuma, 0, 0), 0);
}

}  // namespace
