// A blend mode is a function of the source and destination colours; what it does to the alpha byte is ignored.

#include "gfx/image/compositing.h"
#include "gfx/image/qk_color_ops.h"

namespace {

using BlendMode = PixelQuad (*)(PixelQuad source, PixelQuad destination);

// The mode's result counts only as far as the destination is opaque: at destination alpha 0 the
// source's own colour is used, at 255 the mode's result in full. The mix disturbs the alpha byte,
// so the source's alpha is put back before it weighs the final compositing.
template <BlendMode kMode>
void Blend(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate) {
    CompositeImages(src, dst, x, y, accumulate, [](PixelQuad source, PixelQuad destination) {
        const PixelQuad blended = MixQuads(destination, kMode(source, destination), source);
        return CompositeQuads(WithAlphas(blended, source), destination);
    });
}

// Multiplies the inverted colours and inverts the product, so the result is never darker than
// either input: 128 with 128 gives 255 - 127 × 127 / 255, about 192.
PixelQuad Screen(PixelQuad source, PixelQuad destination) {
    return ~MulBytes(~source, ~destination);
}

PixelQuad Overlay(PixelQuad source, PixelQuad destination) {
    return MapBytePairs(source, destination, [](ShortLanes top, ShortLanes bottom) {
        // Both formulas run for every lane and the comparison picks one. In the picked one the
        // product is at most 127 × 255 = 32385. With top 200, a bottom of 64 gives 100 and a
        // bottom of 192 gives 255 - 63 × 55 / 128 = 228.
        return bottom >= 128 ? 255 - (255 - bottom) * (255 - top) / 128 : bottom * top / 128;
    });
}

PixelQuad Difference(PixelQuad source, PixelQuad destination) {
    // Each subtraction stops at 0, so at least one side is 0 and the OR yields the absolute
    // difference: 200 and 50 give 150 | 0.
    return SubtractBytes(source, destination) | SubtractBytes(destination, source);
}

/// The destination's colour with some of its hue, saturation and lightness taken from the source.
template <uint8_t hsv_color::*... kTaken>
PixelQuad TakeComponents(PixelQuad source, PixelQuad destination) {
    for (int lane = 0; lane < kQuadPixels; ++lane) {
        const rgb_color top = UnpackPixel32(source[lane]);
        const rgb_color bottom = UnpackPixel32(destination[lane]);
        // Skipping loses nothing: Blend ignores the mode where the destination is transparent, and
        // a transparent source adds no colour.
        if (top.a == 0 || bottom.a == 0)
            continue;
        const hsv_color donor = QK_ColorOps::Rgb2Hsv(top);
        hsv_color result = QK_ColorOps::Rgb2Hsv(bottom);
        ((result.*kTaken = donor.*kTaken), ...);
        destination[lane] = PackPixel32(QK_ColorOps::Hsv2Rgb(result));
    }
    // The parameter is a copy, so it doubles as the result, and skipped lanes keep the
    // destination's pixel.
    return destination;
}

}  // namespace

void QK_ImageOps::BlitMultiply(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate) {
    Blend<MulBytes>(src, dst, x, y, accumulate);
}

void QK_ImageOps::BlitScreen(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate) {
    Blend<Screen>(src, dst, x, y, accumulate);
}

void QK_ImageOps::BlitOverlay(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate) {
    Blend<Overlay>(src, dst, x, y, accumulate);
}

void QK_ImageOps::BlitAdd(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate) {
    Blend<AddBytes>(src, dst, x, y, accumulate);
}

void QK_ImageOps::BlitDifference(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate) {
    Blend<Difference>(src, dst, x, y, accumulate);
}

void QK_ImageOps::BlitHue(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate) {
    Blend<TakeComponents<&hsv_color::h>>(src, dst, x, y, accumulate);
}

void QK_ImageOps::BlitSaturation(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate) {
    Blend<TakeComponents<&hsv_color::s>>(src, dst, x, y, accumulate);
}

// The counterpart of BlitLuminosity: this takes hue and saturation from the source and keeps the
// destination's value, while that one takes just the value.
void QK_ImageOps::BlitColor(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate) {
    Blend<TakeComponents<&hsv_color::h, &hsv_color::s>>(src, dst, x, y, accumulate);
}

void QK_ImageOps::BlitLuminosity(const QK_image* src, const QK_image* dst, int x, int y, bool accumulate) {
    Blend<TakeComponents<&hsv_color::v>>(src, dst, x, y, accumulate);
}
