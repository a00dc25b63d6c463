/*
 * Checks colour conversion, blending and themes by worked values, then palettes and dithering by
 * taking small images down to 8 or 15 bits and reading them back. The theme test sets static
 * colours, which stay set for whatever runs later in the same process.
 */
#include <gtest/gtest.h>

#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/qk_palette.h"
#include "tests/gfx/support/test_images.h"

namespace {

using Colors = QK_ColorOps;

TEST(ColorOps, ConvertsToHueSaturationAndLightnessAndBack) {
    EXPECT_EQ(Colors::Rgb2Hsv(Colors::Red), Colors::HsvColor(0, 255, 128));
    // Hue runs over a byte, so green's third of the circle is 255 / 3 = 85. Lightness is midway
    // between the greatest and least channel, here (200 + 0) / 2 = 100, and alpha passes through.
    EXPECT_EQ(Colors::Rgb2Hsv({0, 200, 0, 9}), Colors::HsvColor(85, 255, 100, 9));
    EXPECT_EQ(Colors::Rgb2Hsv({77, 77, 77, 255}), Colors::HsvColor(0, 0, 77));

    const QK_BaseImage image = RandomImage(64, 64);
    const QK_BaseImage back(64, 64);
    // One index runs through the whole image from row 0, which works only while the rows lie top
    // down without gaps.
    for (int i = 0; i < 64 * 64; ++i)
        back.Row32(0)[i] = Pixel32::FromColor(Colors::Hsv2Rgb(Colors::Rgb2Hsv(image.Row32(0)[i].Color())));
    EXPECT_LE(MaxDifference(image, back), 4) << "a byte of hue is six steps of a channel";
}

TEST(ColorOps, BlendingKeepsTheFirstAlpha) {
    EXPECT_EQ(Colors::BlendColors(0.5f, Colors::Clear, Colors::White), Colors::RgbColor(128, 128, 128, 0));
}

TEST(ColorOps, ThemesSetTheInterfaceColors) {
    Colors::SetUIColorTheme(Colors::kThemeDarkBrightThumbs);
    EXPECT_EQ(Colors::ThumbGradient1, Colors::RgbColor(41, 164, 223));
    EXPECT_EQ(Colors::ScrollViewBackground, Colors::RgbColor(51, 51, 51));

    // The dark theme is still set here, so the greys below also prove that an unnamed number
    // replaces its colours.
    Colors::SetUIColorTheme(static_cast<Colors::QK_colorTheme>(7));
    EXPECT_EQ(Colors::WindowBackground, Colors::RgbColor(207, 207, 207));
    EXPECT_EQ(Colors::Shadow1, Colors::RgbColor(155, 155, 155));
    EXPECT_EQ(Colors::Shadow2, Colors::RgbColor(181, 181, 181));
    // Compares addresses: the list must point at the live colour, not at a copy.
    EXPECT_EQ(Colors::CustomizableColors().back().color, &Colors::HighlightColor);
}

TEST(Palette, FindsTheNearestSystemColor) {
    const std::pair<rgb_color, int> cases[] = {
        {Colors::White, 0}, {Colors::Blue, 210}, {{238, 0, 0}, 215}, {{17, 17, 17}, 254}, {Colors::Black, 255}};
    for (const auto& [color, index] : cases)
        EXPECT_EQ(Colors::PackColor8(color), index);

    QK_Palette withoutInverse;
    withoutInverse.Initialize(false);
    EXPECT_EQ(withoutInverse.IndexFromColor(0, 0, 0), 0);
}

TEST(Palette, AdaptsToTheVisibleColorsWhicheverDominates) {
    // The bright columns fill a tenth, half and nine tenths of the image, as the rectangle's right
    // side is inclusive.
    for (int brightColumns : {1, 5, 9}) {
        const QK_BaseImage image = SolidImage(10, 10, {20, 40, 60, 255});
        QK_ImageOps::FillRect(image, {0, 0, brightColumns - 1, 9}, {220, 240, 60, 255});
        QK_Palette palette;
        ASSERT_EQ(palette.InitializeAdaptive(image, 1, true), 0);
        EXPECT_EQ(palette.count, 4);

        const QK_BaseImage indices(10, 10, 8);
        const QK_BaseImage back(10, 10);
        QK_ImageOps::Dither32To8(image, indices, false, palette);
        QK_ImageOps::Dither8To32(indices, back, palette);
        EXPECT_EQ(MaxDifference(image, back), 0) << brightColumns;
    }

    QK_Palette blank;
    blank.InitializeAdaptive(SolidImage(3, 3, {255, 0, 0, 12}), 1000, false);
    EXPECT_EQ(blank.count, 256);
    EXPECT_EQ(UnpackPixel32(blank.colors[2]), Colors::Black);
}

TEST(Dither, KeepsTheMeanOfAColorThatTheDepthLacks) {
    constexpr int kSide = 64;
    const QK_BaseImage source = SolidImage(kSide, kSide, {124, 180, 77, 255});
    const QK_BaseImage indexed(kSide, kSide, 8);
    const QK_BaseImage words(kSide, kSide, 15);
    QK_ImageOps::Dither32To8(source, indexed, true);
    QK_ImageOps::Dither32To15(source, words, true);
    // Single pixels may be far off, so only the mean red over 4096 pixels is held to 124.
    for (const QK_image* result : {indexed.Image(), words.Image()}) {
        double sum = 0;
        for (int i = 0; i < kSide * kSide; ++i)
            sum += ColorAt(result, i % kSide, i / kSide).r;
        EXPECT_NEAR(sum / (kSide * kSide), 124, 2) << result->pixelBits;
    }
    // Byte 1 is the high byte of the first little-endian word, and its top bit is the one that
    // three channels of five bits leave over.
    EXPECT_NE(words.Bits()[1] & 0x80, 0) << "the alpha bit";
}

}  // namespace
