// Views, fills, plain copies and tiling.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/math/numeric.h"
#include "base/result_codes.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

/// A word whose first bytes in memory are the pixel.
uint32_t PackForDepth(const rgb_color& color, int pixelBits) {
    // Callers copy only the first pixelBytes bytes of the word, so the low byte has to be the
    // pixel's first byte in memory. At 24 bits, r 0x11, g 0x22, b 0x33 gives 0x112233, stored as
    // 33 22 11 on a little-endian machine.
    switch (pixelBits) {
        case 8: return QK_ColorOps::PackColor8(color);
        case 15: return PackPixel15(color);
        case 16: return PackPixel16(color);
        case 24: return color.b | color.g << 8 | color.r << 16;
        default: return PackPixel32(color);
    }
}

/// Where the first tile starts: at or before 0, a whole number of tiles from `position`.
int FirstTile(int position, int tileSize) {
    // With tiles of 8, position 5 gives -3, so the tiles start at -3, 5, 13 and so on; position 16
    // gives 0.
    const int phase = PositiveModulo(position, tileSize);
    return phase == 0 ? 0 : phase - tileSize;
}

// Calls `blitAt` with the top-left corner of each tile, row by row. Corners can be negative and
// the last tiles can stick out, so `blitAt` has to clip. The loops step by the source's size,
// which is why a source without pixels is turned away first.
template <class BlitAt>
void ForEachTile(const QK_image* src, const QK_image* dst, int x, int y, BlitAt blitAt) {
    if (!HasPixels(src) || !HasPixels(dst))
        return;
    for (int top = FirstTile(y, src->height); top < dst->height; top += src->height) {
        for (int left = FirstTile(x, src->width); left < dst->width; left += src->width)
            blitAt(left, top);
    }
}

}  // namespace

void QK_ImageOps::ClearUncached(const QK_image* image) {
    if (!HasPixels(image))
        return;
    // Counts the pixels only, not rowBytes, so that clearing a view leaves the rest of each row
    // alone.
    const size_t length = static_cast<size_t>(image->width) * image->pixelBytes;
#if defined(__SSE2__)
    constexpr uintptr_t kBlock = sizeof(__m128i);
    for (int y = 0; y < image->height; ++y) {
        uint8_t* row = image->RowPtr(y);
        uint8_t* const end = row + length;
        // Streaming stores need aligned blocks; the ends of a row go through the cache.
        uint8_t* block = row + (-reinterpret_cast<uintptr_t>(row) & (kBlock - 1));
        // A short row may not hold one whole aligned block. With an address ending in 5 and 20
        // bytes, the first block would start 11 bytes in and end at 27.
        if (block + kBlock > end) {
            std::memset(row, 0, length);
            continue;
        }
        // For an address ending in 5 and 50 bytes, this clears 11 bytes, the loop two blocks of
        // 16, and the last memset the remaining 7.
        std::memset(row, 0, size_t(block - row));
        for (; block + kBlock <= end; block += kBlock)
            _mm_stream_si128(reinterpret_cast<__m128i*>(block), _mm_setzero_si128());
        std::memset(block, 0, size_t(end - block));
    }
    // Streaming stores are ordered by a fence only, before another thread may see the pixels.
    _mm_sfence();
#else
    for (int y = 0; y < image->height; ++y)
        std::memset(image->RowPtr(y), 0, length);
#endif
}

// Makes `out` a view that shares the pixels of `src`; nothing is copied. `out` is overwritten even
// on failure, so look at the result before using it.
int QK_ImageOps::FillImage(const QK_image* src, QK_Rect rect, QK_image* out, bool clamp) {
    PrepareSource(src);
    *out = src ? *src : QK_image();
    if (!out->IsValid())
        return kResultBadArgument;
    const QK_Rect bounds = out->Bounds();
    if (clamp) {
        // Each edge is clamped by itself, so a rect outside the image shrinks to its border
        // instead of failing: in an image 100 wide, 120 to 150 becomes 99 to 99.
        rect.Set(std::clamp(rect.left, 0, bounds.right), std::clamp(rect.top, 0, bounds.bottom),
                 std::clamp(rect.right, 0, bounds.right), std::clamp(rect.bottom, 0, bounds.bottom));
    }
    if (!bounds.Clip(rect))
        return kResultBadArgument;
    *out = out->View(rect);
    return kResultOk;
}

void QK_ImageOps::Clear(const QK_image* image, const rgb_color& color) {
    if (!HasPixels(image))
        return;
    const uint32_t pixel = PackForDepth(color, image->pixelBits);
    const size_t length = static_cast<size_t>(image->width) * image->pixelBytes;
    // A zero word has the same value in each byte, so memset works for whatever pixel size.
    if (pixel == 0) {
        for (int y = 0; y < image->height; ++y)
            std::memset(image->RowPtr(y), 0, length);
        return;
    }

    // The first row grows by doubling; the others are copies of it.
    std::memcpy(image->bits, &pixel, image->pixelBytes);
    // For 40 bytes and a 4-byte pixel, `filled` runs 4, 8, 16, 32, and the last copy is cut to 8.
    // A copy never exceeds what is already filled, so its two ranges cannot overlap, as memcpy
    // demands.
    for (size_t filled = image->pixelBytes; filled < length; filled *= 2)
        std::memcpy(image->bits + filled, image->bits, std::min(filled, length - filled));
    for (int y = 1; y < image->height; ++y)
        std::memmove(image->RowPtr(y), image->bits, length);
}

// Clearing the view writes into `image` itself, because the view shares its pixels.
int QK_ImageOps::FillRect(const QK_image* image, QK_Rect rect, rgb_color color) {
    QK_image view;
    const int result = FillImage(image, rect, &view);
    if (result == kResultOk)
        Clear(&view, color);
    return result;
}

void QK_ImageOps::CorrectBuiltin(QK_image* image) {
    // A rowBytes of 0 marks an image still to be corrected. Setting it below makes a second call
    // do nothing; otherwise the channels would be swapped back.
    if (!HasPixels(image) || image->rowBytes != 0)
        return;
    image->rowBytes = image->width * image->pixelBytes;
    // Pixel32 lists its channels as a, r, g, b, so this reverses all four: 1, 2, 3, 4 becomes 4,
    // 3, 2, 1.
    ForEachPixel(image, [](Pixel32& pixel) { pixel = {pixel.b, pixel.g, pixel.r, pixel.a}; });
}

// Copies the overlapping part without converting, so images with different pixel sizes are left as
// they are.
void QK_ImageOps::Blit(const QK_image* src, const QK_image* dst, int x, int y) {
    const auto [from, to] = Overlap(src, dst, x, y);
    if (from.pixelBytes != to.pixelBytes)
        return;
    // Within one image, a row must be read before it is overwritten.
    const bool bottomFirst = to.rowBytes == from.rowBytes && std::greater<>()(to.bits, from.bits) == (to.rowBytes > 0);
    // When an image is moved down by one row within itself, going top first would overwrite row 1
    // before it is copied to row 2. With a negative rowBytes later rows lie lower in memory, which
    // turns the pointer test around. memmove takes care of overlap within a row.
    for (int i = 0; i < to.height; ++i) {
        const int row = bottomFirst ? to.height - 1 - i : i;
        std::memmove(to.RowPtr(row), from.RowPtr(row), static_cast<size_t>(to.width) * to.pixelBytes);
    }
}

// (x, y) only fixes the phase of the pattern: tiles cover all of `dst`, also to the left of and
// above that point.
void QK_ImageOps::TileImage(const QK_image* src, const QK_image* dst, int x, int y) {
    ForEachTile(src, dst, x, y, [&](int left, int top) { Blit(src, dst, left, top); });
}

void QK_ImageOps::TileImageAlpha(const QK_image* src, const QK_image* dst, int x, int y) {
    ForEachTile(src, dst, x, y, [&](int left, int top) { BlitAlpha(src, dst, left, top); });
}

void QK_ImageOps::TileImageAlphaMod(const QK_image* src, const QK_image* dst, int offset, int x, int y) {
    ForEachTile(src, dst, x, y, [&](int left, int top) { BlitAlphaMod(src, dst, left, top, offset); });
}

void QK_ImageOps::TileImageAlphaScale(const QK_image* src, const QK_image* dst, int x, int y) {
    ForEachTile(src, dst, x, y, [&](int left, int top) { BlitAlphaScale(src, dst, left, top); });
}
