/*
 * Checks blitting, blend modes, stretching, sampling and tinting. ExpectBlit runs an operation and
 * a rule for one pixel on equal random images and allows no difference; the compositing rules are
 * built from Mul, Mix and Over. Stretching, sampling and tinting are compared with known colours
 * or with the same result reached another way. RandomImage has to give equal images for equal
 * arguments, as input and expectation are built separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "tests/gfx/support/test_images.h"

namespace {

using Ops = QK_ImageOps;
using Colors = QK_ColorOps;
using Image = const QK_image*;

// The rules of compositing, a byte at a time and as plainly as possible.

int Mul(int alpha, int value) {
    return (alpha * value + 127) / 255;
}

// Clamping here lets the rules pass plain sums and differences: 200 + 100 becomes 255, and 60 -
// 100 becomes 0.
Pixel32 WithAlpha(Pixel32 pixel, int alpha) {
    pixel.a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    return pixel;
}

Pixel32 EachColor(Pixel32 s, Pixel32 d, const std::function<int(int, int)>& rule) {
    return Pixel32::FromColor(Colors::RgbColor(rule(s.r, d.r), rule(s.g, d.g), rule(s.b, d.b), d.a));
}

Pixel32 Mix(int alpha, Pixel32 s, Pixel32 d) {
    return EachColor(s, d, [=](int over, int under) { return Mul(alpha, over) + Mul(255 - alpha, under); });
}

Pixel32 Over(Pixel32 s, Pixel32 d, bool accumulate) {
    return WithAlpha(Mix(s.a, s, d), accumulate ? d.a + Mul(s.a, 255 - d.a) : d.a);
}

using BlitFunction = std::function<void(Image, Image, int, int)>;
using PixelRule = std::function<Pixel32(Pixel32, Pixel32)>;

/// Blits random pixels over every edge of the destination, and well outside it.
void ExpectBlit(const char* name, const BlitFunction& blit, const PixelRule& rule) {
    const QK_BaseImage source = RandomImage(23, 12, 1);
    // Whole rows of alpha 0 and of alpha 255, which random alphas would hardly produce, each with
    // colours of their own.
    Ops::FillRect(source, {0, 3, 22, 3}, {1, 2, 3, 0});
    Ops::FillRect(source, {0, 4, 22, 4}, {4, 5, 6, 255});
    // The source is 23 x 12 and the target 30 x 15, so 30 and -23 lie just past the right and left
    // edges. The extreme position overflows an int as soon as a width is added to it.
    for (const QK_Point at : {QK_Point(2, 1), {-5, -2}, {20, 9}, {30, 0}, {-23, 0}, {INT_MAX, INT_MIN}}) {
        const QK_BaseImage actual = RandomImage(30, 15, 2);
        const QK_BaseImage expected = RandomImage(30, 15, 2);
        blit(source, actual, at.x, at.y);
        // 64 bits, because y - at.y with INT_MIN doesn't fit an int.
        for (int64_t y = 0; y < 15; ++y) {
            for (int64_t x = 0; x < 30; ++x) {
                if (x >= at.x && x - at.x < 23 && y >= at.y && y - at.y < 12)
                    expected.Row32(y)[x] = rule(source.Row32(y - at.y)[x - at.x], expected.Row32(y)[x]);
            }
        }
        EXPECT_EQ(MaxDifference(actual, expected), 0) << name << " at " << at.x;
    }
}

TEST(AlphaMath, IsExactForEveryPair) {
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int value = 0; value < 256; ++value) {
            const Pixel32 s = Pixel32::FromColor(Colors::RgbColor(value, 255, 255 - value, alpha));
            const Pixel32 d = Pixel32::FromColor(Colors::RgbColor(value, 255, value, value));
            if (Ops::gAlphaMask[alpha][value] != Mul(alpha, value) || CompositeOver(s, d) != Over(s, d, true))
                FAIL() << alpha << ", " << value;
        }
    }
    EXPECT_EQ(Ops::gAlphaBlack[128][64], 128);
    EXPECT_EQ(Ops::gPremultiplyTable[100][200], 255);
    EXPECT_EQ(Ops::gAlphaBlack[0][7], 7);
}

TEST(Blit, EachFollowsItsRule) {
    ExpectBlit("Blit", Ops::Blit, [](Pixel32 s, Pixel32) { return s; });
    ExpectBlit("Min", Ops::BlitAlphaMin, [](Pixel32 s, Pixel32 d) { return WithAlpha(s, std::min(s.a, d.a)); });
    ExpectBlit("Mask", Ops::BlitAlphaMask, [](Pixel32 s, Pixel32 d) { return d.a ? Over(s, d, false) : d; });
    // The destination lies over the source here, so the arguments of Over change places and the
    // result takes the source's colours where the destination is transparent.
    ExpectBlit("Behind", Ops::BlitAlphaBehind, [](Pixel32 s, Pixel32 d) { return s.a ? Over(d, s, true) : d; });
    ExpectBlit("Subtract", Ops::SubtractAlpha, [](Pixel32 s, Pixel32 d) { return WithAlpha(d, d.a - s.a); });
    ExpectBlit("MaskImage", Ops::MaskImage, [](Pixel32 s, Pixel32 d) { return WithAlpha(d, Mul(s.r, d.a)); });
    ExpectBlit("CopyAlpha", Ops::CopyAlpha, [](Pixel32 s, Pixel32 d) { return WithAlpha(d, s.a); });
    ExpectBlit(
        "Crumble", [](Image s, Image d, int x, int y) { Ops::CrumbleBlit(s, d, x, y, 0.25f); },
        [](Pixel32 s, Pixel32 d) { return std::abs((d.r + d.g + d.b) / 3 - 128) < 32 ? s : d; });

    for (bool accumulate : {false, true}) {
        ExpectBlit(
            "Alpha", [=](Image s, Image d, int x, int y) { Ops::BlitAlpha(s, d, x, y, accumulate); },
            [=](Pixel32 s, Pixel32 d) { return Over(s, d, accumulate); });
        // -300 takes every alpha to 0, -128 those up to 128, and 60 takes those from 195 up to
        // 255.
        for (int offset : {-300, -128, 60}) {
            ExpectBlit(
                "Mod", [=](Image s, Image d, int x, int y) { Ops::BlitAlphaMod(s, d, x, y, offset, accumulate); },
                [=](Pixel32 s, Pixel32 d) {
                    const int alpha = std::clamp(s.a + offset, 0, 255);
                    // Accumulating adds the alpha whole, unlike Over: 200 and 100 give 255, where
                    // Over gives 200 + Mul(100, 55) = 222.
                    return WithAlpha(Mix(alpha, s, d), accumulate ? d.a + alpha : d.a);
                });
        }
    }
}

TEST(Blit, EachBlendModeFollowsItsRule) {
    const auto channels = [](int (*rule)(int, int)) -> PixelRule {
        return [=](Pixel32 s, Pixel32 d) { return EachColor(s, d, rule); };
    };
    // Builds a rule that takes the chosen parts of hue, saturation and value from the source and
    // the others from the destination. The alpha it returns doesn't matter, as the Mix below keeps
    // the source's.
    const auto taking = [](bool hue, bool saturation, bool lightness) -> PixelRule {
        return [=](Pixel32 source, Pixel32 destination) {
            const hsv_color s = Colors::Rgb2Hsv(source.Color());
            const hsv_color d = Colors::Rgb2Hsv(destination.Color());
            return Pixel32::FromColor(
                Colors::Hsv2Rgb({hue ? s.h : d.h, saturation ? s.s : d.s, lightness ? s.v : d.v}));
        };
    };
    // Overlay with source 100: over 200 it gives 255 - 55 * 155 / 128 = 189, over 64 it gives 6400
    // / 128 = 50.
    const std::tuple<const char*, Ops::BlendFunction, PixelRule> modes[] = {
        {"Multiply", Ops::BlitMultiply, channels(Mul)},
        {"Screen", Ops::BlitScreen, channels([](int s, int d) { return 255 - Mul(255 - s, 255 - d); })},
        {"Overlay", Ops::BlitOverlay,
         channels([](int s, int d) { return d >= 128 ? 255 - (255 - d) * (255 - s) / 128 : d * s / 128; })},
        {"Add", Ops::BlitAdd, channels([](int s, int d) { return std::min(s + d, 255); })},
        {"Difference", Ops::BlitDifference, channels([](int s, int d) { return std::abs(s - d); })},
        {"Hue", Ops::BlitHue, taking(true, false, false)},
        {"Saturation", Ops::BlitSaturation, taking(false, true, false)},
        {"Color", Ops::BlitColor, taking(true, true, false)},
        {"Luminosity", Ops::BlitLuminosity, taking(false, false, true)},
    };
    for (const auto& mode : modes) {
        for (bool accumulate : {false, true}) {
            // The blended colour counts as far as the destination is opaque: at d.a 0 the source's
            // own colour is laid, at 255 the blended one. Then the source's alpha lays the result
            // over the destination.
            ExpectBlit(
                std::get<0>(mode), [&](Image s, Image d, int x, int y) { std::get<1>(mode)(s, d, x, y, accumulate); },
                [&](Pixel32 s, Pixel32 d) { return Over(Mix(d.a, std::get<2>(mode)(s, d), s), d, accumulate); });
        }
    }
}

TEST(Blit, FillsCopiesAndStretchesAtEveryDepth) {
    for (int depth : {8, 15, 16, 24, 32}) {
        const QK_BaseImage source(3, 2, depth);
        const QK_BaseImage target(7, 5, depth);
        Ops::FillRect(source, {1, 0, 9, 9}, Colors::Red);
        const rgb_color red = ColorAt(source, 2, 1);
        EXPECT_TRUE(red.r >= 248 && red.g == 0 && red.b == 0) << depth;

        Ops::StretchBlit(source, target, 0, 0, 6, 4, false);
        // The stretch is 6 x 4, two target pixels to a source pixel each way, so target columns 0
        // and 1 come from the source column left unfilled. This Blit then puts source column 1 at
        // column 6, outside the stretch.
        Ops::Blit(source, target, 5, 4);
        EXPECT_NE(ColorAt(target, 1, 3), red) << depth;
        EXPECT_EQ(ColorAt(target, 2, 3), red) << depth;
        EXPECT_EQ(ColorAt(target, 6, 4), red) << depth;
    }
}

TEST(Blit, ScrollsWithinOneImage) {
    // Source and target overlap, and the copying order that suits one direction would overwrite
    // unread pixels in the other, so both are tried.
    for (int shift : {-2, 2}) {
        const QK_BaseImage scrolled = RandomImage(9, 9);
        const QK_BaseImage expected = RandomImage(9, 9);
        Ops::Blit(scrolled, scrolled, shift, shift);
        Ops::Blit(RandomImage(9, 9), expected, shift, shift);
        EXPECT_EQ(MaxDifference(scrolled, expected), 0) << shift;
    }
}

TEST(Blit, PreparesACompiledInPictureOnce) {
    uint32_t words[] = {0x80102030, 0xFF405060};
    QK_image picture{reinterpret_cast<uint8_t*>(words), 1, 2, 32, 4, 0};
    const QK_BaseImage target(2, 2);
    Ops::Blit(&picture, target, 0, 0);
    Ops::Blit(&picture, target, 1, 0);
    EXPECT_EQ(ColorAt(target, 0, 0), Colors::RgbColor(0x10, 0x20, 0x30, 0x80));
    EXPECT_EQ(ColorAt(target, 1, 1), Colors::RgbColor(0x40, 0x50, 0x60));
}

TEST(Blit, TilesFromAnyPhase) {
    const QK_BaseImage mask(3, 2, 8);
    *mask.PixelPtr(0, 0) = 128;
    const QK_BaseImage target = SolidImage(8, 5, Colors::Red);
    // 2000000000 leaves 2 when divided by 3, and -2000000001 is odd, so the mask's only set pixel
    // falls on columns 2 and 5 and rows 1 and 3.
    Ops::TileImageAlphaScale(mask, target, 2000000000, -2000000001);
    for (int i = 0; i < 8 * 5; ++i)
        EXPECT_EQ(ColorAt(target, i % 8, i / 8).a, i % 8 % 3 == 2 && i / 8 % 2 == 1 ? 128 : 0) << i;
}

TEST(Stretch, InterpolatesBetweenRowsAndColumnsButNotWithTransparency) {
    const QK_BaseImage source = SolidImage(2, 2, Colors::Black);
    source.Row32(0)[1].r = source.Row32(1)[1].r = 200;
    source.Row32(1)[0].g = source.Row32(1)[1].g = 200;
    const QK_BaseImage target(4, 8);
    Ops::StretchBlit(source, target, 0, 0, 4, 8, true);
    // Column 1 is a quarter of the way to the right source column, 50 of 200, and row 2 half way
    // to the lower row, 100. At row 7 the lower row has been reached in full.
    EXPECT_EQ(ColorAt(target, 1, 2), Colors::RgbColor(50, 100, 0));
    EXPECT_EQ(ColorAt(target, 2, 7), Colors::RgbColor(100, 200, 0));

    Ops::FillRect(source, {0, 0, 1, 1}, Colors::Clear);
    Ops::FillRect(source, {0, 0, 0, 1}, Colors::Red);
    // Left column red, right one transparent: neither colour nor alpha is blended with it, so the
    // target is opaque red throughout.
    Ops::StretchBlit(source, target, 0, 0, 4, 8, true);
    EXPECT_EQ(MaxDifference(target, SolidImage(4, 8, Colors::Red)), 0);
}

TEST(Stretch, TakesSourcesOfAnyWidth) {
    const QK_BaseImage target(8, 2);
    Ops::StretchBlit(SolidImage(1, 1, Colors::Blue), target, 0, 0, 8, 2, true);
    EXPECT_EQ(MaxDifference(target, SolidImage(8, 2, Colors::Blue)), 0);

    const QK_BaseImage wide = SolidImage(80000, 1, Colors::Red);
    Ops::FillRect(wide, {65000, 0, 79999, 0}, Colors::Green);
    for (bool smooth : {false, true}) {
        Ops::StretchBlit(wide, target, 0, 0, 8, 2, smooth);
        EXPECT_EQ(ColorAt(target, 6, 1), Colors::Red);
        EXPECT_EQ(ColorAt(target, 7, 1), Colors::Green);
    }
}

TEST(Stretch, CompositesJustTheVisibleWindow) {
    const QK_BaseImage source = RandomImage(7, 5);
    const QK_BaseImage whole(61, 47);
    Ops::StretchBlit(source, whole, 0, 0, 61, 47, true);
    const QK_BaseImage expected = RandomImage(21, 13, 2);
    const QK_BaseImage actual = RandomImage(21, 13, 2);
    // Stretching whole and then blitting the visible part must match stretching the window alone,
    // so the sampling phase has to come from the full 61 x 47.
    Ops::BlitAlpha(whole, expected, -17, -11, true);
    Ops::StretchBlitAlpha(source, actual, -17, -11, 61, 47, true, true);
    EXPECT_EQ(MaxDifference(actual, expected), 0);

    Ops::StretchBlitAlpha(SolidImage(2, 2, Colors::Cyan), actual, -500000, -500000, 1000000, 1000000, true, true);
    EXPECT_EQ(MaxDifference(actual, SolidImage(21, 13, Colors::Cyan)), 0);
}

TEST(SampleImage, IsBilinearAndBorrowsNoColorFromTransparency) {
    const QK_BaseImage image = SolidImage(2, 2, Colors::White);
    image.Row32(0)[0] = Pixel32::FromColor(Colors::Red);
    image.Row32(1)[0] = {};
    // Half way between red and white gives 128; half way to the transparent pixel keeps red and
    // halves the alpha. Without wrapping, -4.25 clamps to column 0; with it, it lies at 1.75, so
    // white weighs a quarter, 255 / 4 = 64. NAN ends up at column 0.
    const std::tuple<float, float, bool, rgb_color> cases[] = {
        {0.5f, 0, false, {255, 128, 128, 255}}, {0, 0.5f, false, {255, 0, 0, 128}}, {-4.25f, 0, false, Colors::Red},
        {-4.25f, 2, true, {255, 64, 64, 255}},  {1e30f, 7, false, Colors::White},   {NAN, INFINITY, true, Colors::Red}};
    for (const auto& [x, y, wrap, color] : cases)
        EXPECT_EQ(UnpackPixel32(Ops::SampleImage(image, x, y, wrap)), color) << x;
}

TEST(Tint, APixelGainsAlphaButAnImageKeepsItsOwn) {
    uint32_t pixel = 0;
    Ops::TintPixel32(&pixel, {255, 0, 0, 128});
    EXPECT_EQ(UnpackPixel32(pixel), Colors::RgbColor(128, 0, 0, 128));

    const QK_BaseImage image = SolidImage(5, 1, {255, 255, 255, 40});
    // Green and blue fall to Mul(127, 255) = 127, and the tint's alpha is only a weight: 40 stays.
    Ops::TintImage(image, {255, 0, 0, 128});
    EXPECT_EQ(ColorAt(image, 4, 0), Colors::RgbColor(255, 127, 127, 40));

    const QK_BaseImage words(3, 1, 16);
    Ops::TintImage(words, {0, 255, 0, 128});
    EXPECT_EQ(ColorAt(words, 2, 0), Colors::RgbColor(0, 128, 0));
}

}  // namespace
