// The filters are compared with slow, plain statements of what they compute.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "gfx/image/qk_filter_kernel.h"
#include "gfx/image/qk_image_ops.h"
#include "tests/gfx/support/test_images.h"

namespace {

using Ops = QK_ImageOps;

// Smaller than several of the kernels below, which therefore reach past opposite sides of the
// image at once. Rewrite, VisitSquare and Blurred take these sizes for granted.
constexpr int kWidth = 19;
constexpr int kHeight = 14;

/// Each of the first `channels` bytes of each pixel becomes `valueAt(x, y, channel)`.
void Rewrite(QK_BaseImage& image, int channels, const std::function<int(int, int, int)>& valueAt) {
    QK_BaseImage result;
    // The new values go into a copy, and `image` is replaced only at the end. A `valueAt` that
    // reads `image` thus sees the old pixels throughout, as a convolution needs.
    result.CopyFrom(image);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        for (int channel = 0; channel < channels; ++channel)
            result.PixelPtr(i % kWidth, i / kWidth)[channel] = valueAt(i % kWidth, i / kWidth, channel);
    }
    image = std::move(result);
}

/// Calls `visit(dx, dy, value)` for the samples of a square that lie inside the image.
void VisitSquare(const QK_BaseImage& image, int x, int y, int channel, int radius,
                 const std::function<void(int, int, int)>& visit) {
    // Samples outside the image are left out, not replaced by the edge: at a corner a radius of 1
    // visits 4 samples instead of 9.
    for (int row = std::max(y - radius, 0); row <= std::min(y + radius, kHeight - 1); ++row) {
        for (int column = std::max(x - radius, 0); column <= std::min(x + radius, kWidth - 1); ++column)
            visit(column - x, row - y, image.PixelPtr(column, row)[channel]);
    }
}

// Blurs along the rows in the first `repeats` passes and down the columns in the rest. Every pass
// stores bytes, so the fraction lost in one pass enters the next, just as it must in the code
// under test.
QK_BaseImage Blurred(int channels, const std::vector<double>& weights, int repeats = 1, double rounding = 0) {
    QK_BaseImage image = RandomImage(kWidth, kHeight);
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    for (int pass = 0; pass < 2 * repeats; ++pass) {
        Rewrite(image, channels, [&](int x, int y, int channel) {
            double sum = 0;
            int offset = -static_cast<int>(weights.size() / 2);
            for (double weight : weights) {
                // Past an edge the edge pixel is repeated, so the divisor is the same everywhere.
                const uint8_t* pixel = pass < repeats ? image.PixelPtr(std::clamp(x + offset, 0, kWidth - 1), y)
                                                      : image.PixelPtr(x, std::clamp(y + offset, 0, kHeight - 1));
                sum += weight * pixel[channel];
                ++offset;
            }
            // The cast drops the fraction; a `rounding` of 0.5 makes it round to the nearest
            // instead.
            return static_cast<int>(sum / total + rounding);
        });
    }
    return image;
}

template <class Size>
QK_BaseImage After(void (*blur)(const QK_image*, Size), Size size) {
    // Starts from the same random image as Blurred, so the two results can be compared directly.
    QK_BaseImage image = RandomImage(kWidth, kHeight);
    blur(image, size);
    return image;
}

TEST(Blur, UsesTheRowBelowTheKernelsMiddle) {
    EXPECT_EQ(MaxDifference(After(Ops::Blur, 1), Blurred(4, {1, 1, 1})), 0);
    // The size is halved to a radius of 3, which gives seven weights. Only byte 0, the alpha, is
    // blurred.
    EXPECT_EQ(MaxDifference(After(Ops::AlphaBlur, 6), Blurred(1, {1, 1, 3, 3, 3, 1, 1})), 0);
    EXPECT_EQ(MaxDifference(After(Ops::Blur, 0), RandomImage(kWidth, kHeight)), 0);
}

TEST(Blur, QuickIsABoxTwiceOver) {
    // The widths fit size / 4 * 2 + 1 in whole numbers, held between 3 and 128: 21 gives 5 * 2 + 1
    // = 11. The even width of 128 reaches 64 pixels back but only 63 ahead.
    for (const auto& [size, width] : {std::pair{-1, 3}, {7, 3}, {8, 5}, {21, 11}, {1000, 128}})
        EXPECT_EQ(MaxDifference(After(Ops::BlurQuick, size), Blurred(4, std::vector(width, 1.0), 2)), 0) << size;
    EXPECT_EQ(MaxDifference(After(Ops::AlphaBlurQuick, 8), Blurred(1, std::vector(5, 1.0), 2)), 0);
}

TEST(Blur, FloatIsGaussian) {
    for (float sigma : {0.4f, 0.75f, 3.0f, 20.0f}) {
        // A sigma of 3 reaches 7 pixels to each side, and the smallest sigmas still reach 2.
        const int reach = std::max(2, static_cast<int>(2 * sigma) + 1);
        std::vector<double> weights;
        // The bell is scaled so that its outermost weight is exactly 1. At sigma 3 the middle one
        // is exp(49 / 18), about 15.
        for (int k = -reach; k <= reach; ++k)
            weights.push_back(std::exp((reach * reach - k * k) / (2.0 * sigma * sigma)));
        EXPECT_LE(MaxDifference(After(Ops::BlurFloat, sigma), Blurred(4, weights, 1, 0.5)), 1) << sigma;
        // The alpha blur works with whole weights, so with these rounded it must match exactly,
        // where the float blur may be off by 1.
        std::ranges::transform(weights, weights.begin(), [](double weight) { return std::round(weight); });
        EXPECT_EQ(MaxDifference(After(Ops::AlphaBlurFloat, sigma), Blurred(1, weights)), 0) << sigma;
    }
    // Sigmas that give no usable kernel, zero, negative, huge or not a number, must leave the
    // image as it was.
    for (float sigma : {0.0f, -1.0f, 1e30f, NAN})
        EXPECT_EQ(MaxDifference(After(Ops::BlurFloat, sigma), RandomImage(kWidth, kHeight)), 0) << sigma;
}

TEST(Blur, AViewGrownByTheReachGivesTheSamePixels) {
    const std::pair<void (*)(const QK_image*), int> blurs[] = {
        {[](const QK_image* image) { Ops::BlurFloat(image, 2.5f); }, Ops::BlurFloatReach(2.5f)},
        {[](const QK_image* image) { Ops::BlurQuick(image, 13); }, Ops::BlurQuickReach(13)}};
    for (const auto& [blur, reach] : blurs) {
        const QK_BaseImage whole(60, 50);
        const QK_BaseImage partial(60, 50);
        Ops::Blit(RandomImage(kWidth, kHeight), whole, 20, 2);
        Ops::Blit(whole, partial);
        // The picture covers columns 20 to 38 and rows 2 to 15, and the view adds the reach on
        // each side. A reach that is too short would lose part of the blurred fringe or repeat the
        // wrong edge pixels, and so differ from blurring the whole image. Only two rows lie above
        // the picture, so the view also meets the image's top edge.
        const QK_image dirty = partial.View({20 - reach, 2 - reach, 19 + kWidth + reach, 1 + kHeight + reach});
        blur(whole);
        blur(&dirty);
        EXPECT_EQ(MaxDifference(whole, partial), 0);
    }
}

TEST(Kernel, RadiusIsHalvedOrLimited) {
    QK_filterKernel kernel;
    // The pair is taken by value because PrepareBlur writes the radius it used back into it.
    for (auto [radius, used] : {std::pair{100, 30}, {61, 30}, {5, 2}, {0, 1}}) {
        Ops::PrepareBlur(&kernel, &radius);
        EXPECT_EQ(radius, used);
    }
    // The kernel is still the one from the last pair, of radius 1.
    EXPECT_EQ(kernel.sum, 10);

    int radius = 4;
    Ops::PrepareMotionBlur(&kernel, &radius, -180);
    // Here the radius is not halved: the middle of the row is 4 + 1 = 5, and the weights fall by
    // one for each step along the motion.
    EXPECT_EQ(kernel.weights[4][4], 5);
    EXPECT_EQ(kernel.weights[4][2], 3) << "along the motion";
    EXPECT_EQ(kernel.weights[4][8], 1);
    EXPECT_EQ(kernel.weights[2][4], 0) << "across it";
}

TEST(Filter, ConvolvesWithWhatLiesInsideTheImage) {
    QK_filterKernel edges{1, 1, {{-1, -1, -1}, {-1, 8, -1}, {-1, -1, -1}}};
    QK_filterKernel motion;
    int radius = 21;
    Ops::PrepareMotionBlur(&motion, &radius, 30);
    for (const QK_filterKernel* kernel : {&edges, &motion}) {
        const QK_BaseImage source = RandomImage(kWidth, kHeight);
        const int r = kernel->radius;
        int total = 0;
        for (const auto& row : kernel->weights)
            total = std::accumulate(std::begin(row), std::end(row), total);
        QK_BaseImage expected(kWidth, kHeight);
        Rewrite(expected, 4, [&](int x, int y, int channel) {
            int sum = 0;
            // The divisor is the kernel's sum less the weights that fall outside the image. For
            // the edge kernel, whose weights total 0, it is 1 inside the image, but at a corner 1
            // + (8 - 3) = 6.
            int divisor = kernel->sum - total;
            VisitSquare(source, x, y, channel, r, [&](int dx, int dy, int value) {
                sum += kernel->weights[dy + r][dx + r] * value;
                divisor += kernel->weights[dy + r][dx + r];
            });
            // The divisor is kept at 1 or more, so it can neither be zero nor turn the sign. The
            // division drops the fraction before the clamp.
            return std::clamp(sum / std::max(divisor, 1), 0, 255);
        });

        const QK_BaseImage actual(kWidth, kHeight);
        Ops::FilterImage(source, actual, kernel, true, true);
        EXPECT_EQ(MaxDifference(actual, expected), 0);

        // With the last flag false the alpha must come from the source. `actual` still holds
        // filtered alpha from the call before, so leaving it alone would not pass.
        Ops::CopyAlpha(source, expected, 0, 0);
        Ops::FilterImage(source, actual, kernel, true, false);
        EXPECT_EQ(MaxDifference(actual, expected), 0);

        Ops::FilterAddImage(source, actual, kernel);
        // `actual` already holds the filtered colours, so adding them again doubles them, up to
        // 255. The shift is 0 for channel 0, which keeps the alpha.
        Rewrite(expected, 4, [&](int x, int y, int c) { return std::min(expected.PixelPtr(x, y)[c] << (c > 0), 255); });
        EXPECT_EQ(MaxDifference(actual, expected), 0);
    }
}

TEST(Filter, MinimumAndMaximumCoverADisc) {
    const QK_BaseImage source = After(Ops::AlphaBlur, 1);
    for (int radius : {0, 1, 2, 5, 16, 1000}) {
        for (bool greatest : {false, true}) {
            // Both images start from the same second random image, so the comparison also shows
            // that the filter leaves the colour bytes of its target alone.
            QK_BaseImage expected = RandomImage(kWidth, kHeight, 2);
            Rewrite(expected, 1, [&](int x, int y, int) {
                int extreme = greatest ? 0 : 255;
                VisitSquare(source, x, y, 0, radius, [&](int dx, int dy, int value) {
                    // The square is cut to a disc by squared distance, with its rim included. A
                    // radius of 0 leaves just the pixel itself, and 1000 covers the whole image
                    // from anywhere.
                    if (dx * dx + dy * dy <= radius * radius && (value > extreme) == greatest)
                        extreme = value;
                });
                return extreme;
            });
            const QK_BaseImage actual = RandomImage(kWidth, kHeight, 2);
            (greatest ? Ops::AlphaMaxFilter : Ops::AlphaMinFilter)(source, actual, radius);
            EXPECT_EQ(MaxDifference(actual, expected), 0) << radius;
        }
    }
}

TEST(Filter, MedianIsTheLowerMiddleSample) {
    const QK_BaseImage source = RandomImage(kWidth, kHeight);
    for (int radius : {1, 3}) {
        QK_BaseImage expected(kWidth, kHeight);
        Rewrite(expected, 4, [&](int x, int y, int channel) {
            std::vector<int> values;
            VisitSquare(source, x, y, channel, radius, [&](int, int, int value) { values.push_back(value); });
            std::ranges::sort(values);
            // For 9 samples this is index 3, the fourth smallest; for the 4 at a corner it is
            // index 1. Alpha is copied from the source without filtering.
            return channel == 0 ? source.Row32(y)[x].a : values[values.size() / 2 - 1];
        });
        const QK_BaseImage actual(kWidth, kHeight);
        Ops::MedianFilter(source, actual, radius);
        EXPECT_EQ(MaxDifference(actual, expected), 0) << radius;
    }

    const QK_BaseImage single(1, 1);
    // A single sample has no lower middle, as 1 / 2 - 1 would fall before the first, so the pixel
    // must come through unchanged.
    Ops::MedianFilter(SolidImage(1, 1, {9, 8, 7, 6}), single, 1);
    EXPECT_EQ(ColorAt(single, 0, 0), (rgb_color{9, 8, 7, 6}));
}

}  // namespace
