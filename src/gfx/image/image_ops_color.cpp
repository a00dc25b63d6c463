// Effects on the colour of pixels.

#include <algorithm>

#include "base/math/numeric.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/color_average.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

// Weighs red and green twice as much as blue. The sum is an int of at most 1275, so the result
// fits a byte: (100, 50, 200) gives 500 / 5 = 100.
uint8_t GrayOf(Pixel32 pixel) {
    return static_cast<uint8_t>((2 * pixel.r + 2 * pixel.g + pixel.b) / 5);
}

void SetGray(Pixel32& pixel, uint8_t gray) {
    pixel = {pixel.a, gray, gray, gray};
}

/// Two straight lines that meet at middle grey.
ByteTable BrighteningTable(float amount) {
    // The level that middle grey is moved to; the sign of the amount is ignored. At amount 1.5 it
    // is 190.5, so 64 becomes 96 while 0 and 255 stay put. At amount 1 the table changes almost
    // nothing.
    const float middle = std::min(std::fabs(amount) * 127, 255.0f);
    return MakeByteTable([middle](int value) {
        const float level = static_cast<float>(value);
        return RoundToByte(value <= 127 ? level / 127 * middle : (level - 128) / 127 * (255 - middle) + middle);
    });
}

void ShiftLightness(const QK_image* image, float amount) {
    // A shift of 255 already takes any value to the end of its range, so larger amounts have no
    // further effect.
    const int shift = std::clamp(RoundToInt(amount * 255), -255, 255);
    // Art is mostly runs of one colour, and the trip through hue, saturation and value is most of a fade's cost: a
    // pixel like the one before takes its result.
    Pixel32 last{}, lastShifted{};
    ForEachPixel(image, [&](Pixel32& pixel) {
        if (pixel.a == 0)
            return;
        // `last` starts with alpha 0, which the test above skips, so the first visible pixel
        // always differs from it and is converted before lastShifted is used.
        if (pixel != last) {
            last = pixel;
            hsv_color color = QK_ColorOps::Rgb2Hsv(pixel.Color());
            color.v = ClampToByte(color.v + shift);
            lastShifted = Pixel32::FromColor(QK_ColorOps::Hsv2Rgb(color));
        }
        pixel = lastShifted;
    });
}

/// The lightest grey that, with all darker ones, covers less than `limit` pixels; 0 when there is none.
int LastGrayBelow(const int (&histogram)[256], double limit) {
    // The running sum never falls, so `last` stops moving once the limit is reached. Greys that no
    // pixel has still count: with counts 5, 0, 10 and limit 6 the answer is 1.
    int last = 0;
    int covered = 0;
    for (int gray = 0; gray < 256; ++gray) {
        covered += histogram[gray];
        if (covered < limit)
            last = gray;
    }
    return last;
}

// Looks at the 3 × 3 block around the pixel, cut off at the image's edges. The middle pixel is
// visited too, but Defringe calls this just for pixels of alpha 0, which add nothing.
ColorAverage VisibleNeighbors(const QK_image& image, int x, int y) {
    ColorAverage average;
    for (int row = std::max(y - 1, 0); row <= std::min(y + 1, image.height - 1); ++row) {
        for (int column = std::max(x - 1, 0); column <= std::min(x + 1, image.width - 1); ++column) {
            if (const Pixel32 neighbor = image.Row32(row)[column]; neighbor.a > 0)
                average.Add(neighbor);
        }
    }
    return average;
}

}  // namespace

void QK_ImageOps::Defringe(const QK_image* image) {
    if (!HasPixels32(image))
        return;
    for (int y = 0; y < image->height; ++y) {
        Pixel32* row = image->Row32(y);
        for (int x = 0; x < image->width; ++x) {
            if (row[x].a > 0)
                continue;
            // Filled pixels keep alpha 0, so they never feed a later average. That lets the loop
            // work in place, and colour spreads no further than one pixel from the visible ones.
            if (const ColorAverage average = VisibleNeighbors(*image, x, y); !average.IsEmpty())
                row[x] = average.Result(0);
        }
    }
}

void QK_ImageOps::Invert(const QK_image* image) {
    MapQuads(image, [](PixelQuad pixels) { return pixels ^ ~kAlphaBits; });
}

void QK_ImageOps::ColorMultiply(const QK_image* image, rgb_color color) {
    // Setting the factor's alpha to 255 leaves the image's alpha as it was, whatever alpha the
    // colour carries.
    const PixelQuad factors = RepeatWord(PackPixel32(color) | kAlphaBits);
    MapQuads(image, [factors](PixelQuad pixels) { return MulBytes(pixels, factors); });
}

void QK_ImageOps::Desaturate(const QK_image* image) {
    ForEachPixel(image, [](Pixel32& pixel) { SetGray(pixel, GrayOf(pixel)); });
}

void QK_ImageOps::Threshold(const QK_image* image, int threshold) {
    ForEachPixel(image, [threshold](Pixel32& pixel) { SetGray(pixel, GrayOf(pixel) < threshold ? 0 : 255); });
}

void QK_ImageOps::Brighten(const QK_image* image, float amount) {
    MapColors(image, BrighteningTable(amount));
}

// Stretches the channels along one straight line so that the greys at about 1% and 99% of the
// pixels go to 0 and 255. With low 50 and high 200, a value of 80 becomes 30 / 150 × 255 = 51.
// Transparent pixels are counted too.
void QK_ImageOps::EqualizeHistogram(const QK_image* image) {
    if (!HasPixels32(image))
        return;
    int histogram[256] = {};
    ForEachPixel(image, [&](Pixel32 pixel) { ++histogram[GrayOf(pixel)]; });
    // Computed as a double because width × height could overflow an int.
    const double count = static_cast<double>(image->width) * image->height;
    const int low = LastGrayBelow(histogram, count * 0.01);
    const int high = LastGrayBelow(histogram, count * 0.99);
    // When one shade fills nearly the whole image, low equals high and 255 stands in for high. The
    // range can't be 0, as low is never 255: by then all pixels are counted.
    const float range = static_cast<float>((low < high ? high : 255) - low);
    MapColors(image,
              MakeByteTable([=](int value) { return RoundToByte(static_cast<float>(value - low) / range * 255); }));
}

// Below two levels nothing happens and `grays` is left unwritten. Otherwise it needs room for
// `levels` entries, or 64 if more are asked for.
void QK_ImageOps::Posterize(const QK_image* image, int levels, rgb_color* grays) {
    constexpr int kMaxLevels = 64;
    if (levels < 2)
        return;
    levels = std::min(levels, kMaxLevels);

    ByteTable table;
    int value = 0;
    for (int level = 0; level < levels; ++level) {
        // Shades are spread from 0 to 255, the last held to a byte. Three levels give 0, 128 and
        // 255.
        const uint8_t shade = RoundToByte(level * 256.0 / (levels - 1));
        // `value` runs on from level to level, and the last end is exactly 256, so the whole table
        // is filled. Three levels end at 85, 171 and 256.
        for (const int end = RoundToInt((level + 1) * 256.0 / levels); value < end; ++value)
            table[value] = shade;
        if (grays)
            grays[level] = {shade, shade, shade, 255};
    }
    MapColors(image, table);
}

void QK_ImageOps::FadeToBlack(const QK_image* image, float amount) {
    ShiftLightness(image, -amount);
}

void QK_ImageOps::FadeToWhite(const QK_image* image, float amount) {
    ShiftLightness(image, amount);
}

void QK_ImageOps::ShadowCorrection(const QK_image* image, float amount) {
    const ByteTable brighter = BrighteningTable(amount);
    ForEachPixel(image, [&](Pixel32& pixel) {
        // The darker the pixel, the more of the brightened colour it takes: grey 40 gives it a
        // weight of 215, while white gives it none.
        pixel = MixColors(255 - GrayOf(pixel), {0, brighter[pixel.r], brighter[pixel.g], brighter[pixel.b]}, pixel);
    });
}
