/*
 * Finds the pixels that two images share when one is placed on the other, and maps image bytes
 * through 256-entry tables. An Overlap holds two equally sized views, so the loops that take it
 * need no clipping.
 */
#include "gfx/image/pixel_loops.h"

#include "base/math/numeric.h"
#include "gfx/image/qk_image_ops.h"

void PrepareSource(const QK_image* src) {
    if (src && src->rowBytes == 0)
        QK_ImageOps::CorrectBuiltin(const_cast<QK_image*>(src));
}

QK_Rect CoveredRect(const QK_image& image, int x, int y, int w, int h) {
    // Right and bottom are inclusive: x = 10 and w = 5 end at 14. The sum is made in 64 bits
    // because x + w can overflow an int.
    return image.Bounds().Intersection({x, y, SaturateToInt(int64_t{x} + w - 1), SaturateToInt(int64_t{y} + h - 1)});
}

Overlap::Overlap(const QK_image* source, const QK_image* destination, int x, int y) {
    if (!HasPixels(source) || !HasPixels(destination))
        return;
    PrepareSource(source);
    const QK_Rect covered = CoveredRect(*destination, x, y, source->width, source->height);
    if (!covered.IsNormal())
        return;
    dst = destination->View(covered);
    // Shifts the covered part back into source coordinates. A source 10 wide at x = -3 covers
    // columns 0 to 6 of a wide destination with its own columns 3 to 9.
    src = source->View({covered.left - x, covered.top - y, covered.right - x, covered.bottom - y});
}

void MapAlphas(const QK_image* image, const ByteTable& table) {
    // A table that gives clear pixels some alpha must write them too, so it cannot use the
    // skipping loop.
    if (table[0] != 0)
        return ForEachPixel(image, [&](Pixel32& pixel) { pixel.a = table[pixel.a]; });
    // Most of a layer is transparent, and stays so: pass over it four pixels a step without writing it.
    for (int y = 0; HasPixels32(image) && y < image->height; ++y) {
        Pixel32* row = image->Row32(y);
        int x = 0;
        for (; x + kQuadPixels <= image->width; x += kQuadPixels) {
            if (AllTransparent(LoadQuad(row + x)))
                continue;
            for (int lane = x; lane < x + kQuadPixels; ++lane)
                row[lane].a = table[row[lane].a];
        }
        for (; x < image->width; ++x)
            row[x].a = table[row[x].a];
    }
}

void MapColors(const QK_image* image, const ByteTable& table) {
    ForEachPixel(image, [&](Pixel32& pixel) { pixel = {pixel.a, table[pixel.r], table[pixel.g], table[pixel.b]}; });
}
