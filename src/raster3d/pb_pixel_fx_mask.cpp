/*
 * Paints through 8-bit masks onto 32-bit and 8-bit buckets, and copies the top byte of 32-bit
 * pixels into 8-bit buckets. An entry point checks its buckets, has Adjust cut the two rectangles,
 * and then has Walk pair each destination pixel with a source pixel for a lambda to blend or copy.
 * The WNoResample versions take a point instead of a destination rectangle and give the
 * destination the source's size. False means refused arguments or nothing left after the cut,
 * while some versions return true early when the clip rectangle misses the bucket.
 */
#include <cstring>

#include "raster3d/pb_pixel_blend.h"
#include "raster3d/pb_pixel_fx.h"
#include "raster3d/pb_pixel_fx_combine.h"
#include "raster3d/pb_pixel_rows.h"

// Blits through 8-bit coverage masks, and the alpha of 32-bit pixels into 8-bit ones.

namespace {

/// Nearest-neighbour walk of equal or scaled rectangles, steps in 64 bits: calls visit(source pixel, destination
/// pixel) for every destination pixel.
template <class Visit>
void Walk(CPB_PixelBucket* dst, const CPB_Rect& d, const CPB_PixelBucket* src, const CPB_Rect& s, Visit visit) {
    // Needs a non-empty d, since its width and height divide. Steps have 16 fraction bits and are
    // rounded down, so the last position stays inside s: 4 pixels over 8 give a step of 0.5 and
    // read 0, 0, 1, 1, 2, 2, 3, 3.
    const int64_t stepX = (int64_t{s.Width()} << 16) / d.Width(), stepY = (int64_t{s.Height()} << 16) / d.Height();
    for (int32_t y = 0; y < d.Height(); ++y) {
        const int32_t sy = s.top + static_cast<int32_t>((y * stepY) >> 16);
        for (int32_t x = 0; x < d.Width(); ++x)
            visit(PB_PixelAt(*src, s.left + static_cast<int32_t>((x * stepX) >> 16), sy),
                  PB_PixelAt(*dst, d.left + x, d.top + y));
    }
}

/// The rectangles of a blit, null meaning the whole bucket, cut to both buckets (the destination's also to
/// `clip`); false when nothing is left.
bool Adjust(const CPB_PixelBucket* dst, const CPB_Rect* dstRect, const CPB_PixelBucket* src, const CPB_Rect* srcRect,
            const CPB_Rect& clip, CPB_Rect* d, CPB_Rect* s) {
    const CPB_Rect srcBounds = PB_BucketBounds(*src);
    *s = srcRect ? *srcRect : srcBounds;
    *d = dstRect ? *dstRect : PB_BucketBounds(*dst);
    // Walk checks no bounds, so both rectangles are tested against their buckets once more after
    // the cut.
    return PB_AdjustBlitRects(&srcBounds, &clip, s, d) && PB_RectInside(*s, *src) && PB_RectInside(*d, *dst);
}

bool Valid(const CPB_PixelBucket* b, int depth) {
    return b && b->mValid && b->mDepth == depth;
}

// The source's size placed at a point, so that Walk steps by exactly one source pixel where the
// cut keeps both sizes equal.
CPB_Rect AtPoint(const CPB_Point& at, const CPB_PixelBucket& src, const CPB_Rect* srcRect) {
    const CPB_Rect s = srcRect ? *srcRect : PB_BucketBounds(src);
    return {at.x, at.y, at.x + s.Width(), at.y + s.Height()};
}

/// Blends colour (or proc(colour, pixel)) over each 32-bit pixel by its mask byte times the weight.
void PaintThroughMask(CPB_PixelBucket* dst32, const CPB_Rect& d, const CPB_PixelBucket* src8, const CPB_Rect& s,
                      uint32_t colour, int weight, PB_ChopProc proc) {
    Walk(dst32, d, src8, s, [&](const uint8_t* m, uint8_t* q) {
        uint32_t p;
        std::memcpy(&p, q, 4);
        // A mask byte of 128 at weight 128 gives 64. A proc sees the pixel as it was before the
        // blend.
        p = PB_BlendPaired(p, proc ? proc(colour, p) : colour, (uint32_t{*m} * static_cast<uint32_t>(weight)) >> 8);
        std::memcpy(q, &p, 4);
    });
}

/// Each 8-bit pixel becomes the alpha of its 32-bit source pixel p, or of proc(p, p).
void ExtractAlpha(CPB_PixelBucket* dst8, const CPB_Rect& d, const CPB_PixelBucket* src32, const CPB_Rect& s,
                  PB_ChopProc proc) {
    Walk(dst8, d, src32, s, [&](const uint8_t* p, uint8_t* q) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        *q = static_cast<uint8_t>((proc ? proc(v, v) : v) >> 24);
    });
}

}  // namespace

bool CPB_PixelFX::BucketBlit32FromGray8(CPB_PixelBucket* dst32, const CPB_Rect* dstRect, const CPB_PixelBucket* src8,
                                        const CPB_Rect* srcRect, uint32_t colour) {
    const int weight = Weight();
    if (weight <= 0 || !dst32 || !src8 || !dst32->mValid || !src8->mValid)
        return false;
    // Here the blit is cut to mClipRect as well as to the bucket. An empty overlap is a success,
    // decided before the depths are looked at.
    const CPB_Rect clip = PB_IntersectRect(PB_BucketBounds(*dst32), mClipRect);
    if (PB_IsEmptyRect(clip))
        return true;
    CPB_Rect d, s;
    if (!Adjust(dst32, dstRect, src8, srcRect, clip, &d, &s) || src8->mDepth != 8 || dst32->mDepth != 32)
        return false;
    PaintThroughMask(dst32, d, src8, s, colour, weight, mChopProc);
    return true;
}

bool CPB_PixelFX::BucketBlit32FromGray8WNoResample(CPB_PixelBucket* dst32, const CPB_Point* at,
                                                   const CPB_PixelBucket* src8, const CPB_Rect* srcRect,
                                                   uint32_t colour) {
    const int weight = Weight();
    if (weight <= 0 || !at || !Valid(dst32, 32) || !Valid(src8, 8))
        return false;
    // mClipRect is only asked whether it meets the bucket at all; the cut below goes by the
    // bucket's bounds.
    if (PB_IsEmptyRect(PB_IntersectRect(PB_BucketBounds(*dst32), mClipRect)))
        return true;
    const CPB_Rect to = AtPoint(*at, *src8, srcRect);
    CPB_Rect d, s;
    if (!Adjust(dst32, &to, src8, srcRect, PB_BucketBounds(*dst32), &d, &s))
        return false;
    PaintThroughMask(dst32, d, src8, s, colour, weight, mChopProc);
    return true;
}

bool CPB_PixelFX::BucketBlit8FromGray8(CPB_PixelBucket* dst8, const CPB_Rect* dstRect, const CPB_PixelBucket* src8,
                                       const CPB_Rect* srcRect, uint32_t value) {
    const int weight = Weight();
    if (weight <= 0 || !Valid(dst8, 8) || !Valid(src8, 8))
        return false;
    CPB_Rect d, s;
    if (!Adjust(dst8, dstRect, src8, srcRect, PB_BucketBounds(*dst8), &d, &s))
        return false;
    // Only the low byte of value counts.
    const int32_t target = static_cast<int32_t>(value & 0xFF);
    Walk(dst8, d, src8, s, [&](const uint8_t* m, uint8_t* q) {
        // The shift rounds down, also for negative differences, so the two directions differ: with
        // k = 255, a pixel of 100 heading for 200 stops at 199, while one heading for 0 gets
        // there.
        const int32_t k = (int32_t{*m} * weight) >> 8;
        *q = static_cast<uint8_t>(*q + (((target - *q) * k) >> 8));
    });
    return true;
}

bool CPB_PixelFX::BucketBlitExtractAlpha8From32(CPB_PixelBucket* dst8, const CPB_Rect* dstRect,
                                                const CPB_PixelBucket* src32, const CPB_Rect* srcRect) {
    // Weight() is not asked here, so a weight of 0 does not stop the copy.
    if (!Valid(dst8, 8) || !Valid(src32, 32))
        return false;
    const CPB_Rect dWhole = dstRect ? *dstRect : PB_BucketBounds(*dst8);
    const CPB_Rect sWhole = srcRect ? *srcRect : PB_BucketBounds(*src32);
    // Equal sizes need no scaling and go through the point version, which also looks at mClipRect;
    // the scaled path does not.
    if (dWhole.Width() == sWhole.Width() && dWhole.Height() == sWhole.Height()) {
        const CPB_Point at{dWhole.left, dWhole.top};
        return BucketBlitExtractAlpha8From32WNoResample(dst8, &at, src32, &sWhole);
    }
    // Scaled: cut to both buckets, which the rectangles as given need not lie in.
    CPB_Rect d, s;
    if (!Adjust(dst8, &dWhole, src32, &sWhole, PB_BucketBounds(*dst8), &d, &s))
        return false;
    ExtractAlpha(dst8, d, src32, s, mChopProc);
    return true;
}

bool CPB_PixelFX::BucketBlitExtractAlpha8From32WNoResample(CPB_PixelBucket* dst8, const CPB_Point* at,
                                                           const CPB_PixelBucket* src32, const CPB_Rect* srcRect) {
    if (!at || !Valid(dst8, 8) || !Valid(src32, 32))
        return false;
    if (PB_IsEmptyRect(PB_IntersectRect(PB_BucketBounds(*dst8), mClipRect)))
        return true;
    const CPB_Rect to = AtPoint(*at, *src32, srcRect);
    CPB_Rect d, s;
    if (!Adjust(dst8, &to, src32, srcRect, PB_BucketBounds(*dst8), &d, &s))
        return false;
    ExtractAlpha(dst8, d, src32, s, mChopProc);
    return true;
}
