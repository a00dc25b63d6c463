/*
 * Clips a rectangle to the image; keeping rowBytes lets the view step through the parent's own
 * rows.
 */
#include "gfx/image/qk_image.h"

QK_image QK_image::View(const QK_Rect& rect) const {
    const QK_Rect inside = Bounds().Intersection(rect);
    if (!bits || !inside.IsNormal())
        return {nullptr, 0, 0, pixelBits, pixelBytes, rowBytes};
    return {PixelPtr(inside.left, inside.top), inside.Width(), inside.Height(), pixelBits, pixelBytes, rowBytes};
}
