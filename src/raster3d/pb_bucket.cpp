/*
 * Describes pixel buckets and does the rectangle arithmetic around them: cutting out parts,
 * clipping blits, subtracting and fitting. Rows are addressed through mRow0 and a signed stride,
 * so that code walking a picture from its top row down works the same for both memory orders.
 * PB_SubBucket finds the lowest address of the part and lets PB_DescribeBucket derive the
 * remaining fields from it. Right and bottom edges are exclusive throughout.
 */
#include "raster3d/pb_bucket.h"

#include <algorithm>
#include <cstdlib>

#include "raster3d/pb_pixel_rows.h"

void PB_DescribeBucket(CPB_PixelBucket* bucket, uint8_t* base, int32_t rowBytes, int32_t width, int32_t height,
                       int32_t depth, int32_t pixelBits, int32_t pixelBytes, bool topDown, int32_t pixelFormat) {
    CPB_PixelBucket& b = *bucket;
    b.mBaseAddr = base;
    b.mRowBytes = rowBytes;
    b.mWidth = width;
    b.mHeight = std::abs(height);
    b.mDepth = depth;
    b.mPixelBits = pixelBits;
    b.mPixelBytes = pixelBytes;
    b.mTopDown = topDown ? 1 : 0;
    b.mPixelFormat = pixelFormat;
    b.mValid = true;
    b.mRowDataBytes = pixelBytes * width;
    b.mRowPad = rowBytes - b.mRowDataBytes;
    if (topDown) {
        b.mRowStride = rowBytes;
        b.mRowSkip = b.mRowPad;
        b.mRow0 = base;
    } else {
        b.mRowStride = -rowBytes;
        // The skip leads from the end of one row's pixels to the start of the next row, which lies
        // lower in memory. With 40 data bytes in a 48-byte row the pad is 8 and the skip 8 - 96 =
        // -88; 40 - 88 is the stride of -48.
        b.mRowSkip = b.mRowPad - 2 * rowBytes;
        b.mRow0 = base + ptrdiff_t{rowBytes} * (b.mHeight - 1);
    }
}

CPB_PixelBucket PB_SubBucket(const CPB_PixelBucket& parent, const CPB_Rect& rect) {
    if (!parent.mValid || rect.right <= rect.left || rect.bottom <= rect.top)
        return {};
    const int32_t left = std::max(rect.left, 0);
    const int32_t right = std::min(rect.right, parent.mWidth);
    const int32_t top = std::max(rect.top, 0);
    const int32_t bottom = std::min(rect.bottom, parent.mHeight);
    if (right - left <= 0 || bottom - top <= 0)
        return {};
    // PB_DescribeBucket expects the lowest address, which for bottom-up rows belongs to the last
    // row of the part. For rows 2 to 5 that is row 4, and the new mRow0 comes out two rows higher,
    // at row 2.
    const int32_t lowestRow = parent.mTopDown ? top : bottom - 1;
    uint8_t* base = parent.mRow0 + ptrdiff_t{lowestRow} * parent.mRowStride + ((ptrdiff_t{left} * parent.mDepth) >> 3);
    CPB_PixelBucket part;
    PB_DescribeBucket(&part, base, parent.mRowBytes, right - left, bottom - top, parent.mDepth, parent.mPixelBits,
                      parent.mPixelBytes, parent.mTopDown != 0, parent.mPixelFormat);
    return part;
}

void PB_RectFromPoints(CPB_Rect* rect, const CPB_Point* a, const CPB_Point* b) {
    if (!rect || !a || !b)
        return;
    *rect = {std::min(a->x, b->x), std::min(a->y, b->y), std::max(a->x, b->x), std::max(a->y, b->y)};
}

namespace {

bool operator!=(const CPB_Rect& a, const CPB_Rect& b) {
    return a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom;
}

/// Moves `to`'s edges by the change from `before` to `after`, scaled by toSize / fromSize in each direction. The
/// arithmetic is 64-bit and the edges end inside the int32 range, so that rectangles far outside their bounds
/// cannot overflow it.
void MoveEdges(CPB_Rect* to, const CPB_Rect& before, const CPB_Rect& after, bool scaled, int32_t toW, int32_t fromW,
               int32_t toH, int32_t fromH) {
    auto move = [scaled](int32_t& edge, int32_t from, int32_t into, int32_t toSize, int32_t fromSize) {
        int64_t change = int64_t{into} - from;
        // Multiplies before dividing to keep the fraction: 10 pixels cut from a source 100 wide,
        // drawn 200 wide, move the edge by 10 * 200 / 100 = 20. A zero size leaves the change
        // unscaled.
        if (scaled && fromSize != 0)
            change = change * toSize / fromSize;
        edge = static_cast<int32_t>(std::clamp<int64_t>(edge + change, INT32_MIN, INT32_MAX));
    };
    move(to->left, before.left, after.left, toW, fromW);
    move(to->right, before.right, after.right, toW, fromW);
    move(to->top, before.top, after.top, toH, fromH);
    move(to->bottom, before.bottom, after.bottom, toH, fromH);
}

}  // namespace

bool PB_AdjustBlitRects(const CPB_Rect* srcBounds, const CPB_Rect* dstBounds, CPB_Rect* srcRect, CPB_Rect* dstRect) {
    if (!srcBounds || !dstBounds || !srcRect || !dstRect)
        return false;
    // The scale comes from the sizes before any clipping; both passes below use it, so it must be
    // read before either rectangle changes.
    const int32_t sw = srcRect->Width(), sh = srcRect->Height();
    const int32_t dw = dstRect->Width(), dh = dstRect->Height();
    const bool scaled = sw != dw || sh != dh;

    const CPB_Rect src = PB_IntersectRect(*srcRect, *srcBounds);
    if (PB_IsEmptyRect(src))
        return false;
    if (src != *srcRect) {
        // The old source rectangle is still needed to measure the change, so it is replaced only
        // after this call. A later return of false therefore leaves rectangles that are already
        // altered.
        MoveEdges(dstRect, *srcRect, src, scaled, dw, sw, dh, sh);
        *srcRect = src;
    }
    const CPB_Rect dst = PB_IntersectRect(*dstRect, *dstBounds);
    if (PB_IsEmptyRect(dst))
        return false;
    if (!(dst != *dstRect))
        return true;
    MoveEdges(srcRect, *dstRect, dst, scaled, sw, dw, sh, dh);
    if (PB_IsEmptyRect(PB_IntersectRect(*srcRect, *srcBounds)))
        return false;
    *dstRect = dst;
    return true;
}

int PB_SubtractRect(const CPB_Rect* a, const CPB_Rect* b, CPB_Rect* out) {
    if (!a || !out)
        return 0;
    // Without an overlap, or without b, the whole of a is the answer. Touching edges do not count
    // as an overlap.
    if (!b || !(a->left < b->right && b->left < a->right && a->top < b->bottom && b->top < a->bottom)) {
        out[0] = *a;
        return 1;
    }
    const int32_t l = std::max(a->left, b->left), r = std::min(a->right, b->right);
    // Left and right strips take the full height and the other two only the width between them, so
    // none overlap. Taking (3, 4, 6, 8) from (0, 0, 10, 10) leaves areas 30, 40, 12 and 6, which
    // is 100 - 12.
    const CPB_Rect strips[] = {{a->left, a->top, l, a->bottom},
                               {r, a->top, a->right, a->bottom},
                               {l, a->top, r, std::max(a->top, b->top)},
                               {l, std::min(a->bottom, b->bottom), r, a->bottom}};
    int count = 0;
    for (const CPB_Rect& strip : strips)
        if (!PB_IsEmptyRect(strip))
            out[count++] = strip;
    return count;
}

void FitRectInRect(CPB_Rect* rect, const CPB_Rect* bounds) {
    if (!rect || !bounds)
        return;
    if (rect->left >= bounds->left && rect->right <= bounds->right && rect->top >= bounds->top &&
        rect->bottom <= bounds->bottom)
        return;
    auto shift = [rect](int32_t dx, int32_t dy) {
        rect->left += dx;
        rect->right += dx;
        rect->top += dy;
        rect->bottom += dy;
    };
    if (rect->left < bounds->left)
        shift(bounds->left - rect->left, 0);
    if (rect->top < bounds->top)
        shift(0, bounds->top - rect->top);
    // Testing right after left decides where an oversized rectangle ends: 0..30 in 5..25 first
    // becomes 5..35, then -5..25.
    if (rect->right > bounds->right)
        shift(bounds->right - rect->right, 0);
    if (rect->bottom > bounds->bottom)
        shift(0, bounds->bottom - rect->bottom);
}
