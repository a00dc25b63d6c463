// Changing and testing the alpha channel.

#include <algorithm>

#include "base/math/numeric.h"
#include "base/result_codes.h"
#include "gfx/image/alpha_rows.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

// Makes a ramp 16 values wide centred on the threshold, where ThresholdAlpha has a hard step. At
// threshold 128, values up to 120 give 0, 128 gives (8 × 255 + 8) / 16 = 128, and 136 or more
// gives 255.
ByteTable SoftThresholdTable(int threshold) {
    constexpr int kRampWidth = 16;
    return MakeByteTable([=](int value) {
        // The 64-bit subtraction keeps a threshold near the limits of int from overflowing before
        // the clamp.
        const int64_t step = std::clamp<int64_t>(int64_t{value} - threshold + kRampWidth / 2, 0, kRampWidth);
        return (step * 255 + kRampWidth / 2) / kRampWidth;
    });
}

/// The first column whose alpha is not `alpha`; the width when there is none.
int FirstOtherAlpha(const Pixel32* row, int width, uint8_t alpha) {
    int x = 0;
    // The XOR zeroes the alpha byte, the lowest of each word, where it equals `alpha`, so a
    // transparency test on four pixels serves for any value.
    while (x + kQuadPixels <= width && AllTransparent(LoadQuad(row + x) ^ alpha))
        x += kQuadPixels;
    // Finds the exact column inside the quad that stopped the loop above, and covers the last
    // pixels of a width that isn't a multiple of four.
    while (x < width && row[x].a == alpha)
        ++x;
    return x;
}

bool EveryAlphaIs(const QK_image& image, uint8_t alpha) {
    for (int y = 0; y < image.height; ++y) {
        if (FirstOtherAlpha(image.Row32(y), image.width, alpha) < image.width)
            return false;
    }
    return true;
}

QK_Rect VisibleBounds(const QK_image& image) {
    constexpr int kOutside = 10;
    // Starts inside out, and is returned that way when no pixel is visible.
    QK_Rect bounds(image.width + kOutside, image.height + kOutside, -kOutside, -kOutside);
    for (int y = 0; y < image.height; ++y) {
        const Pixel32* row = image.Row32(y);
        const int first = FirstOtherAlpha(row, image.width, 0);
        if (first == image.width)
            continue;
        int last = image.width - 1;
        // Columns up to bounds.right are already inside the bounds, so the scan from the right can
        // stop there.
        while (last > bounds.right && row[last].a == 0)
            --last;
        bounds.Accumulate(QK_Rect(first, y, last, y));
    }
    return bounds;
}

}  // namespace

void QK_ImageOps::SetAlpha(const QK_image* image, uint8_t value) {
    MapQuads(image, [value](PixelQuad pixels) { return WithAlphas(pixels, RepeatWord(value)); });
}

void QK_ImageOps::InvertAlpha(const QK_image* image) {
    MapQuads(image, [](PixelQuad pixels) { return pixels ^ kAlphaBits; });
}

void QK_ImageOps::ThresholdAlpha(const QK_image* image, int threshold) {
    MapAlphas(image, MakeByteTable([=](int alpha) { return alpha >= threshold ? 255 : 0; }));
}

void QK_ImageOps::SoftThresholdAlpha(const QK_image* image, int threshold) {
    MapAlphas(image, SoftThresholdTable(threshold));
}

void QK_ImageOps::SoftThreshold(const QK_image* image, int threshold) {
    SoftThresholdAlpha(image, threshold);
    MapColors(image, SoftThresholdTable(threshold));
}

// Maps low to 0 and high to max along a straight line. With low 64, high 192 and max 255, alpha 96
// becomes 32 / 128 × 255, rounded to 64.
void QK_ImageOps::RescaleAlpha(const QK_image* image, int low, int high, int max) {
    const float start = static_cast<float>(low);
    const float range = static_cast<float>(high) - start;
    const auto rescale = [&](int alpha) {
        const float scaled = (static_cast<float>(alpha) - start) / range * static_cast<float>(max);
        // Alphas above high would land beyond max, so the result is held to it.
        return std::min(RoundToByte(scaled), ClampToByte(max));
    };
    MapAlphas(image, MakeByteTable(rescale));
}

void QK_ImageOps::PrepForBlackAlpha(const QK_image* image) {
    const Overlap whole(image, image);
    if (!whole.Is32Bit())
        return;
    DivideByAlpha(whole.dst);
}

// Compositing over all-zero pixels leaves each colour scaled by its own alpha.
void QK_ImageOps::PremultiplyAlpha(const QK_image* image) {
    MapQuads(image, [](PixelQuad pixels) { return CompositeQuads(pixels, PixelQuad{}); });
}

void QK_ImageOps::ConvertRedToAlpha(const QK_image* image, const rgb_color& color) {
    ForEachPixel(image, [color](Pixel32& pixel) { pixel = {pixel.r, color.r, color.g, color.b}; });
}

// Rotates each word by one byte, so 0x11223344 becomes 0x44112233 and alpha moves from the lowest
// byte to the highest. The other functions here look for alpha in the lowest byte, so run them
// before this one.
void QK_ImageOps::SwizzleForOpenGL(const QK_image* image) {
    MapQuads(image, [](PixelQuad pixels) { return pixels >> 8 | pixels << 24; });
}

// A valid image of another depth counts as visible all over. When `bounds` is given it is written
// even if the answer is false.
bool QK_ImageOps::HasNonZeroAlpha(const QK_image* image, QK_Rect* bounds) {
    const QK_image pixels = HasPixels(image) ? *image : QK_image();
    if (!bounds)
        return pixels.IsValid() && !IsImageTransparent(image);
    *bounds = pixels.IsValid() && !pixels.Is32Bit() ? pixels.Bounds() : VisibleBounds(pixels);
    return bounds->IsNormal();
}

bool QK_ImageOps::IsImageOpaque(const QK_image* image) {
    return !HasPixels32(image) || EveryAlphaIs(*image, 255);
}

// A null image or one of another depth is not transparent, but a 32-bit image that isn't valid is.
bool QK_ImageOps::IsImageTransparent(const QK_image* image) {
    return image && image->pixelBits == 32 && (!image->IsValid() || EveryAlphaIs(*image, 0));
}

// Takes corners as fractions of the image's size and tests the rectangle around them. A visible
// pixel in that rectangle but outside the triangle therefore makes the answer false. A view that
// can't be made also gives false.
bool QK_ImageOps::IsTriangleTransparent(const QK_image* image, const float* xs, const float* ys) {
    if (!HasPixels(image))
        return false;
    const auto [left, right] = std::minmax({xs[0], xs[1], xs[2]});
    const auto [top, bottom] = std::minmax({ys[0], ys[1], ys[2]});
    const QK_Rect around(RoundToInt(left * image->width), RoundToInt(top * image->height),
                         RoundToInt(right * image->width), RoundToInt(bottom * image->height));
    QK_image view;
    return FillImage(image, around, &view, true) == kResultOk && IsImageTransparent(&view);
}
