/*
 * Turns and mirrors images by moving whole pixels. Both quarter turns are one transposition, with
 * either the source or the destination viewed upside down, and they need a separate destination
 * with width and height swapped; otherwise nothing is written. The half turn and the flips work in
 * place.
 */
#include <algorithm>
#include <vector>

#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

/// The same pixels with the rows in reverse order.
QK_image UpsideDown(QK_image image) {
    // The last row has to be found before rowBytes changes sign. After that, row 0 is the old
    // bottom row and stepping forward moves up.
    image.bits = image.RowPtr(image.height - 1);
    image.rowBytes = -image.rowBytes;
    return image;
}

bool CanTurn(const QK_image* src, const QK_image* dst) {
    return HasPixels32(src) && HasPixels32(dst) && dst->width == src->height && dst->height == src->width;
}

void Transpose(const QK_image& src, const QK_image& dst) {
    for (int y = 0; y < dst.height; ++y) {
        Pixel32* to = dst.Row32(y);
        for (int x = 0; x < dst.width; ++x)
            to[x] = src.Row32(x)[y];
    }
}

}  // namespace

void QK_ImageOps::Rotate90(const QK_image* src, const QK_image* dst) {
    // The source's top-left pixel ends up at the top right, a clockwise turn.
    if (CanTurn(src, dst))
        Transpose(UpsideDown(*src), *dst);
}

void QK_ImageOps::RotateMinus90(const QK_image* src, const QK_image* dst) {
    if (CanTurn(src, dst))
        Transpose(*src, UpsideDown(*dst));
}

void QK_ImageOps::Rotate180(const QK_image* image) {
    if (!HasPixels32(image))
        return;
    FlipH(image);
    FlipV(image);
}

void QK_ImageOps::FlipH(const QK_image* image) {
    if (!HasPixels32(image))
        return;
    for (int y = 0; y < image->height; ++y)
        std::reverse(image->Row32(y), image->Row32(y) + image->width);
}

void QK_ImageOps::FlipV(const QK_image* image) {
    if (!HasPixels(image))
        return;
    // Only the pixels move: in a view, the rest of a row belongs to the image around it.
    std::vector<uint8_t> held(static_cast<size_t>(image->width) * image->pixelBytes);
    // With an odd height the middle row stays put.
    for (int top = 0, bottom = image->height - 1; top < bottom; ++top, --bottom) {
        std::copy_n(image->RowPtr(top), held.size(), held.data());
        std::copy_n(image->RowPtr(bottom), held.size(), image->RowPtr(top));
        std::copy_n(held.data(), held.size(), image->RowPtr(bottom));
    }
}
