/*
 * Lays a translucent colour over single pixels of each depth, or over a whole image. Each pixel is
 * unpacked, composited in Tinted and packed again; 32-bit images instead go four pixels at a time
 * through vectors.
 */
#include "gfx/image/alpha_math.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/qk_palette.h"

namespace {

rgb_color Tinted(rgb_color pixel, rgb_color tint) {
    return CompositeOver(Pixel32::FromColor(tint), Pixel32::FromColor(pixel)).Color();
}

}  // namespace

void QK_ImageOps::TintPixel8(uint8_t* pixel, rgb_color color, const QK_palette* palette) {
    const QK_palette& table = QK_Palette::OrSystem(palette);
    if (!table.colors)
        return;
    const rgb_color tinted = Tinted(UnpackPixel32(table.colors[*pixel]), color);
    *pixel = table.IndexFromColor(tinted.r, tinted.g, tinted.b);
}

void QK_ImageOps::TintPixel15(uint16_t* pixel, rgb_color color) {
    *pixel = PackPixel15(Tinted(QK_ColorOps::UnpackColor15(*pixel), color));
}

void QK_ImageOps::TintPixel16(uint16_t* pixel, rgb_color color) {
    *pixel = PackPixel16(Tinted(QK_ColorOps::UnpackColor16(*pixel), color));
}

void QK_ImageOps::TintPixel32(uint32_t* pixel, rgb_color color) {
    *pixel = PackPixel32(Tinted(UnpackPixel32(*pixel), color));
}

void QK_ImageOps::TintImage(const QK_image* image, rgb_color color) {
    if (!HasPixels(image) || color.a == 0)
        return;
    if (image->Is32Bit()) {
        // Compositing also raises alpha: a tint of alpha 128 over a clear pixel gives 128.
        // WithAlphas puts the old alpha back, so the image keeps its shape.
        const PixelQuad tint = RepeatWord(PackPixel32(color));
        return MapQuads(image, [tint](PixelQuad pixels) { return WithAlphas(CompositeQuads(tint, pixels), pixels); });
    }
    const auto tintPixel = image->pixelBits == 15 ? TintPixel15 : TintPixel16;
    // The loop passes over images whose pixels are not two bytes, so TintPixel16 as the fallback
    // never meets another size.
    ForEachPixelPair<uint16_t, uint16_t>(Overlap(image, image),
                                         [&](uint16_t, uint16_t& pixel) { tintPixel(&pixel, color); });
}
