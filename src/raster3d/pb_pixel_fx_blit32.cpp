/*
 * Draws 32-bit pixels from one bucket's rectangle into another's: at equal size, by nearest pixel,
 * filtered, or as a plain bilinear resize. Each worker walks the destination rows and, when the
 * sizes differ, finds its source position by multiplying the row or column by a 16.16 step. The
 * pixel or sample then goes through SPB_Combine, except in the resize, which overwrites, and in
 * the alpha row routines, which blend directly. Rectangles must arrive clipped, since the workers
 * refuse one that leaves its bucket instead of trimming it.
 */
#include <algorithm>

#include "raster3d/pb_pixel_blend.h"
#include "raster3d/pb_pixel_fx.h"
#include "raster3d/pb_pixel_fx_combine.h"
#include "raster3d/pb_pixel_rows.h"

// Right and bottom are exclusive, so they may equal the bucket's width and height.
bool PB_RectInside(const CPB_Rect& r, const CPB_PixelBucket& b) {
    return r.left >= 0 && r.top >= 0 && r.right <= b.mWidth && r.bottom <= b.mHeight && !PB_IsEmptyRect(r);
}

// The weight must already be within 0..256: kBadWeight would wrap to a huge unsigned value.
SPB_Combine::SPB_Combine(int weight, bool useSrcAlpha, PB_ChopProc proc)
    : mWeight(static_cast<uint32_t>(weight)), mUseSrcAlpha(useSrcAlpha), mProc(proc) {}

namespace {

/// Both rectangles inside their 32-bit buckets: what the workers need of their callers.
bool Workable(const CPB_PixelBucket* dst, const CPB_Rect& dstRect, const CPB_PixelBucket* src,
              const CPB_Rect& srcRect) {
    // The pointers are tested before the rectangles, because PB_RectInside reads the buckets.
    return dst && src && dst->mValid && src->mValid && dst->mDepth == 32 && src->mDepth == 32 &&
           PB_RectInside(dstRect, *dst) && PB_RectInside(srcRect, *src);
}

/// 16.16 steps from a side of `from` pixels to one of `to`, in 64 bits so that no side overflows them.
int64_t Step(int32_t from, int32_t to) {
    // Four pixels to eight give 32768, half a pixel a step. Rounding down keeps the last position,
    // (to - 1) steps on, below `from`. `to` must not be 0, which callers ensure by running
    // Workable first.
    return (int64_t{from} << 16) / to;
}

/// The filtered sample of source row `y` (relative to the rectangle) at 16.16 column x0: a box average of the
/// pixels under one step when minifying, else bilinear toward the right and the lower neighbour, which the
/// last column and row repeat.
uint32_t Sample(const CPB_PixelBucket& src, const CPB_Rect& rect, int64_t x0, int64_t stepX, int64_t y0) {
    const int32_t y = rect.top + static_cast<int32_t>(y0 >> 16);
    const uint32_t* row = PB_Pixel32At(src, rect.left, y);
    const int32_t w = rect.Width();
    // A step of 1.0 or more averages along this one row only; the vertical fraction is not used.
    if (stepX > 0xFFFF) {
        // Both ends round up, so neighbouring steps share no pixel and skip none: at a step of 2.5
        // the first covers columns 0..2 and the second 3..4.
        const int64_t first = (x0 + 0xFFFF) >> 16, end = (x0 + stepX + 0xFFFF) >> 16;
        const int32_t last = static_cast<int32_t>(std::min<int64_t>(end, w));
        uint32_t sums[4] = {0, 0, 0, 0};
        int32_t n = 0;
        for (int32_t x = static_cast<int32_t>(first); x < last; ++x, ++n)
            for (int c = 0; c < 4; ++c)
                sums[c] += (row[x] >> (8 * c)) & 0xFF;
        // Keeps the division below from dividing by zero.
        if (n == 0)
            return row[std::min<int64_t>(x0 >> 16, w - 1)];
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
            out |= (sums[c] / static_cast<uint32_t>(n)) << (8 * c);
        return out;
    }
    const int32_t x = static_cast<int32_t>(x0 >> 16);
    const int32_t right = std::min(x + 1, w - 1);
    const uint32_t* below = y + 1 < rect.bottom ? PB_Pixel32At(src, rect.left, y + 1) : row;
    // The top 8 of the 16 fraction bits: x0 = 0x18000 is column 1 with fx = 128.
    const uint32_t fx = static_cast<uint32_t>(x0 >> 8) & 0xFF, fy = static_cast<uint32_t>(y0 >> 8) & 0xFF;
    return PB_Bilinear(row[x], row[right], below[x], below[right], fx, fy);
}

}  // namespace

bool CPB_PixelFX::BucketBlitEqualRect32(CPB_PixelBucket* dst, const CPB_Rect& dstRect, const CPB_PixelBucket* src,
                                        const CPB_Rect& srcRect, int weight, bool useSrcAlpha, PB_ChopProc proc) {
    // One x indexes both rows below, so the sizes have to match.
    if (!Workable(dst, dstRect, src, srcRect) || dstRect.Width() != srcRect.Width() ||
        dstRect.Height() != srcRect.Height())
        return false;
    const SPB_Combine combine(weight, useSrcAlpha, proc);
    for (int32_t y = 0; y < dstRect.Height(); ++y) {
        const uint32_t* s = PB_Pixel32At(*src, srcRect.left, srcRect.top + y);
        uint32_t* d = PB_Pixel32At(*dst, dstRect.left, dstRect.top + y);
        // A shortcut with the same result as combine, since (alpha * 256) >> 8 is the alpha
        // itself.
        if (useSrcAlpha && weight == 256 && !proc)
            DrawScanLineWithAlpha(s, d, static_cast<unsigned>(dstRect.Width()));
        else
            for (int32_t x = 0; x < dstRect.Width(); ++x)
                d[x] = combine(s[x], d[x]);
    }
    return true;
}

bool CPB_PixelFX::BucketBlitNotEqualRect32(CPB_PixelBucket* dst, const CPB_Rect& dstRect, const CPB_PixelBucket* src,
                                           const CPB_Rect& srcRect, int weight, bool useSrcAlpha, PB_ChopProc proc) {
    if (!Workable(dst, dstRect, src, srcRect))
        return false;
    const int64_t stepX = Step(srcRect.Width(), dstRect.Width()), stepY = Step(srcRect.Height(), dstRect.Height());
    const SPB_Combine combine(weight, useSrcAlpha, proc);
    for (int32_t y = 0; y < dstRect.Height(); ++y) {
        // Takes the pixel at or before the position: four columns drawn on eight read 0, 0, 1, 1,
        // 2, 2, 3, 3. The 64-bit step makes the product 64-bit as well.
        const uint32_t* s = PB_Pixel32At(*src, srcRect.left, srcRect.top + static_cast<int32_t>((y * stepY) >> 16));
        uint32_t* d = PB_Pixel32At(*dst, dstRect.left, dstRect.top + y);
        for (int32_t x = 0; x < dstRect.Width(); ++x)
            d[x] = combine(s[(x * stepX) >> 16], d[x]);
    }
    return true;
}

bool CPB_PixelFX::BucketBlitSampledRect32(CPB_PixelBucket* dst, const CPB_Rect& dstRect, const CPB_PixelBucket* src,
                                          const CPB_Rect& srcRect, int weight, bool useSrcAlpha, PB_ChopProc proc) {
    if (!Workable(dst, dstRect, src, srcRect))
        return false;
    const int64_t stepX = Step(srcRect.Width(), dstRect.Width()), stepY = Step(srcRect.Height(), dstRect.Height());
    const SPB_Combine combine(weight, useSrcAlpha, proc);
    // The row routine only interpolates and never averages, so it serves steps below 1.0; there it
    // gives what Sample and combine would.
    const bool alphaRows = useSrcAlpha && weight == 256 && !proc && stepX <= 0xFFFF && stepY <= 0xFFFF;
    for (int32_t y = 0; y < dstRect.Height(); ++y) {
        uint32_t* d = PB_Pixel32At(*dst, dstRect.left, dstRect.top + y);
        const int64_t y0 = y * stepY;
        if (alphaRows) {
            const int32_t row = srcRect.top + static_cast<int32_t>(y0 >> 16);
            const uint32_t* upper = PB_Pixel32At(*src, srcRect.left, row);
            // The last source row is its own lower neighbour, so nothing outside the rectangle is
            // read.
            const uint32_t* lower = row + 1 < srcRect.bottom ? PB_Pixel32At(*src, srcRect.left, row + 1) : upper;
            LinearBlendScanLineWithAlpha(d, upper, lower, 0, srcRect.Width(), dstRect.Width(),
                                         static_cast<int>(y0 >> 8) & 0xFF, static_cast<int>(stepX));
            continue;
        }
        for (int32_t x = 0; x < dstRect.Width(); ++x)
            d[x] = combine(Sample(*src, srcRect, x * stepX, stepX, y0), d[x]);
    }
    return true;
}

bool CPB_PixelFX::BucketBlitResize32(CPB_PixelBucket* dst, const CPB_Rect& dstRect, const CPB_PixelBucket* src,
                                     const CPB_Rect& srcRect) {
    // Tested before the minimum sizes, so that an equal-size copy of even one pixel still works.
    if (dstRect.Width() == srcRect.Width() && dstRect.Height() == srcRect.Height())
        return BucketBlitEqualRect32(dst, dstRect, src, srcRect, 256, false, nullptr);
    // A destination side of 1 would make the step divide by zero.
    if (srcRect.Width() < 3 || srcRect.Height() < 3 || dstRect.Width() < 2 || dstRect.Height() < 2)
        return false;
    if (!Workable(dst, dstRect, src, srcRect))
        return false;
    // The last destination pixel samples just inside the last source pixel, so both neighbours exist.
    const uint64_t stepX = (uint64_t(srcRect.Width()) * 0x10000 - 65537) / uint64_t(dstRect.Width() - 1);
    // Four rows to seven: (262144 - 65537) / 6 = 32767, so the last row samples at 6 * 32767 =
    // 196602, which is row 2 plus a fraction, with row 3 below it.
    const uint64_t stepY = (uint64_t(srcRect.Height()) * 0x10000 - 65537) / uint64_t(dstRect.Height() - 1);
    for (int32_t y = 0; y < dstRect.Height(); ++y) {
        const uint64_t sy = y * stepY;
        const int32_t row = srcRect.top + static_cast<int32_t>(sy >> 16);
        const uint32_t* upper = PB_Pixel32At(*src, srcRect.left, row);
        // The step above keeps row + 1, and likewise c + 1, inside the rectangle, so neither needs
        // the clamp that Sample has.
        const uint32_t* lower = PB_Pixel32At(*src, srcRect.left, row + 1);
        uint32_t* d = PB_Pixel32At(*dst, dstRect.left, dstRect.top + y);
        for (int32_t x = 0; x < dstRect.Width(); ++x) {
            const uint64_t sx = x * stepX;
            const size_t c = sx >> 16;
            d[x] = PB_Bilinear(upper[c], upper[c + 1], lower[c], lower[c + 1], (sx >> 8) & 0xFF, (sy >> 8) & 0xFF);
        }
    }
    return true;
}

// The alpha is the weight and tops out at 255, not 256: opaque white over black gives 254 in each
// channel.
void CPB_PixelFX::DrawScanLineWithAlpha(const uint32_t* src, uint32_t* dst, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        dst[i] = PB_BlendPaired(dst[i], src[i], src[i] >> 24);
}

// The table needs an entry for each alpha from 0 to 255, and its values must be weights from 0 to
// 256.
void CPB_PixelFX::DrawScanLineWithAlphaTransparent(const uint32_t* src, uint32_t* dst, unsigned count,
                                                   const int* table) {
    for (unsigned i = 0; i < count; ++i)
        dst[i] = PB_BlendPaired(dst[i], src[i], static_cast<uint32_t>(table[src[i] >> 24]));
}

void CPB_PixelFX::LinearBlendScanLineWithAlpha(uint32_t* dst, const uint32_t* rowA, const uint32_t* rowB, int x0,
                                               int width, int count, int fy, int step) {
    // Without a pixel in the row, the clamp to width - 1 below would index -1.
    if (width <= 0)
        return;
    // Every pixel, a row of one too, is the sample blended by its own alpha.
    int64_t x = x0;
    for (int i = 0; i < count; ++i, x += step) {
        // Only the right end is clamped, so x0 and step must not lead below 0. With width 2 and a
        // step of 0x8000 from 0, the columns are 0, 0, 1, 1, and column 1 is its own right
        // neighbour.
        const int32_t c = std::min(static_cast<int32_t>(x >> 16), width - 1), right = std::min(c + 1, width - 1);
        const uint32_t sample = PB_Bilinear(rowA[c], rowA[right], rowB[c], rowB[right],
                                            static_cast<uint32_t>(x >> 8) & 0xFF, static_cast<uint32_t>(fy) & 0xFF);
        dst[i] = PB_BlendPaired(dst[i], sample, sample >> 24);
    }
}
