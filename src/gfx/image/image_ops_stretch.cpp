/*
 * Draws an image at another size, either as a plain copy or through one of the alpha blits. Both
 * ways first find the part of the destination that is covered and scale nothing beyond it. A plain
 * stretch is drawn straight into the destination, while the alpha variants scale into a temporary
 * image and hand that to the blit. When the size does not change, the source goes to the blit
 * directly.
 */
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/stretcher.h"

namespace {

/// The part of `dst` that a stretched blit covers; not normal when there is nothing to do.
QK_Rect StretchedRect(const QK_image* src, const QK_image* dst, int x, int y, int w, int h) {
    if (!HasPixels(src) || !HasPixels(dst) || src->pixelBytes != dst->pixelBytes || w < 1 || h < 1)
        return {0, 0, -1, -1};
    PrepareSource(src);
    return CoveredRect(*dst, x, y, w, h);
}

/// Scales only the part of the source that will be seen, and hands it to `blitAt(image, x, y)`.
template <class BlitAt>
void StretchAndBlit(const QK_image* src, const QK_image* dst, int x, int y, int w, int h, bool smooth, BlitAt blitAt) {
    const QK_Rect covered = StretchedRect(src, dst, x, y, w, h);
    if (!covered.IsNormal())
        return;
    if (w == src->width && h == src->height)
        return blitAt(src, x, y);

    // It has the depth of `dst`, whose pixel size equals the source's by now, so the stretcher
    // needs no conversion.
    const QK_BaseImage scaled(covered.Width(), covered.Height(), dst->pixelBits);
    if (!scaled.IsValid())
        return;
    const Stretcher stretcher(*src, w, h);
    // Where the visible part starts within the whole scaled image: with x = -10 and a covered left
    // of 0, origin.x is 10.
    const QK_Point origin = covered.LeftTop() - QK_Point(x, y);
    // Smoothing is for 32-bit sources; other depths fall back to the nearest pixel.
    if (smooth && src->Is32Bit())
        stretcher.DrawSmooth(*scaled.Image(), origin, 0, h - 1);
    else
        stretcher.DrawNearest(*scaled.Image(), origin);
    blitAt(scaled, covered.left, covered.top);
}

}  // namespace

void QK_ImageOps::StretchBlit(const QK_image* src, const QK_image* dst, int x, int y, int w, int h, bool smooth) {
    const QK_Rect covered = StretchedRect(src, dst, x, y, w, h);
    if (!covered.IsNormal())
        return;
    // The smooth branch also gets the first and last visible rows of the scaled image. With y =
    // -10, h = 200 and a destination 100 high, these are 10 and 109.
    const QK_Point origin = covered.LeftTop() - QK_Point(x, y);
    if (w == src->width && h == src->height)
        Blit(src, dst, x, y);
    else if (smooth && src->Is32Bit())
        Stretcher(*src, w, h).DrawSmooth(dst->View(covered), origin, origin.y, covered.bottom - y);
    else
        Stretcher(*src, w, h).DrawNearest(dst->View(covered), origin);
}

void QK_ImageOps::StretchBlitAlpha(const QK_image* src, const QK_image* dst, int x, int y, int w, int h, bool smooth,
                                   bool accumulate) {
    StretchAndBlit(src, dst, x, y, w, h, smooth,
                   [&](const QK_image* scaled, int left, int top) { BlitAlpha(scaled, dst, left, top, accumulate); });
}

void QK_ImageOps::StretchBlitAlphaMod(const QK_image* src, const QK_image* dst, int x, int y, int w, int h, int offset,
                                      bool smooth, bool accumulate) {
    StretchAndBlit(src, dst, x, y, w, h, smooth, [&](const QK_image* scaled, int left, int top) {
        BlitAlphaMod(scaled, dst, left, top, offset, accumulate);
    });
}

void QK_ImageOps::StretchBlitAlphaMin(const QK_image* src, const QK_image* dst, int x, int y, int w, int h,
                                      bool smooth) {
    StretchAndBlit(src, dst, x, y, w, h, smooth,
                   [&](const QK_image* scaled, int left, int top) { BlitAlphaMin(scaled, dst, left, top); });
}
