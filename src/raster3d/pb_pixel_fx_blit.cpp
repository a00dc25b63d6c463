/*
 * Routes a blit to the code for its pair of pixel depths. BucketBlit clips both rectangles
 * together, then copies whole rows when nothing has to be blended, converts pixel by pixel through
 * ForEachPixel, or hands pairs of 32-bit buckets to the workers along with the weight, the alpha
 * flag and the combine procedure. Once the plain copy is ruled out, those three settings shape the
 * result only between 32-bit buckets.
 */
#include <cstring>

#include "raster3d/pb_pixel_fx.h"
#include "raster3d/pb_pixel_fx_combine.h"
#include "raster3d/pb_pixel_rows.h"

namespace {

/// Converts each pixel of equal-size rectangles with `convert(source bytes, destination bytes)`.
template <class Convert>
void ForEachPixel(CPB_PixelBucket* dst, const CPB_Rect& d, const CPB_PixelBucket* src, const CPB_Rect& s,
                  Convert convert) {
    // The destination rectangle alone sets the loop counts, so callers must have checked that both
    // sizes are equal.
    for (int32_t y = 0; y < d.Height(); ++y)
        for (int32_t x = 0; x < d.Width(); ++x)
            convert(PB_PixelAt(*src, s.left + x, s.top + y), PB_PixelAt(*dst, d.left + x, d.top + y));
}

void CopyRows(CPB_PixelBucket* dst, const CPB_Rect& d, const CPB_PixelBucket* src, const CPB_Rect& s) {
    // The source's pixel size serves both sides, so the two buckets must store pixels of the same
    // width.
    const size_t bytes = static_cast<size_t>(d.Width()) * static_cast<size_t>(src->mPixelBytes);
    for (int32_t y = 0; y < d.Height(); ++y)
        std::memmove(PB_PixelAt(*dst, d.left, d.top + y), PB_PixelAt(*src, s.left, s.top + y), bytes);
}

}  // namespace

bool CPB_PixelFX::BucketBlit(CPB_PixelBucket* dst, const CPB_Rect* dstRect, const CPB_PixelBucket* src,
                             const CPB_Rect* srcRect, bool smooth, bool useSrcAlpha) {
    if (!dst || !src || !dst->mValid || !src->mValid)
        return false;
    const CPB_Rect srcBounds = PB_BucketBounds(*src);
    CPB_Rect s = srcRect ? *srcRect : srcBounds;
    CPB_Rect d = dstRect ? *dstRect : PB_BucketBounds(*dst);
    // Recorded as requested, before the clipping below trims s and d.
    mSrcRect = s;
    mDstRect = d;
    const CPB_Rect clip = PB_IntersectRect(PB_BucketBounds(*dst), mClipRect);
    const int weight = Weight();
    if (weight == kBadWeight)
        return false;
    // An empty clip or full transparency is a success with nothing drawn, whereas a bad weight has
    // already failed above.
    if (PB_IsEmptyRect(clip) || weight == 0)
        return true;
    // False means that nothing is left to draw, which counts as success too.
    if (!PB_AdjustBlitRects(&srcBounds, &clip, &s, &d))
        return true;
    if (!PB_RectInside(s, *src) || !PB_RectInside(d, *dst))
        return false;  // the adjustment keeps both inside: this is only a guard
    const bool sameSize = s.Width() == d.Width() && s.Height() == d.Height();
    if (src->mPixelBytes == dst->mPixelBytes && src->mDepth == dst->mDepth && sameSize && weight == 256 && !mChopProc &&
        !useSrcAlpha) {
        CopyRows(dst, d, src, s);
        return true;
    }
    switch (src->mDepth) {
        case 16:
            if (dst->mDepth != 16)
                return false;
            // Reached when a weight, source alpha or a procedure ruled out the copy above; the
            // pixels are still copied as they are.
            if (sameSize)
                CopyRows(dst, d, src, s);
            return true;  // no scaled 16-bit path: nothing drawn
        case 24:
            if (dst->mDepth != 32 || !sameSize)
                return false;
            ForEachPixel(dst, d, src, s, [](const uint8_t* p, uint8_t* q) {
                // The first byte of a 24-bit pixel is red: bytes 12 34 56 (hex) become 0x00123456,
                // with alpha 0.
                const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
                std::memcpy(q, &v, 4);
            });
            return true;
        case 32:
            if (dst->mDepth == 32) {
                if (sameSize)
                    return BucketBlitEqualRect32(dst, d, src, s, weight, useSrcAlpha, mChopProc);
                return smooth ? BucketBlitSampledRect32(dst, d, src, s, weight, useSrcAlpha, mChopProc)
                              : BucketBlitNotEqualRect32(dst, d, src, s, weight, useSrcAlpha, mChopProc);
            }
            if (dst->mDepth == 24 && sameSize) {
                ForEachPixel(dst, d, src, s, [](const uint8_t* p, uint8_t* q) {
                    uint32_t v;
                    std::memcpy(&v, p, 4);
                    // The reverse of the 24-bit case: red goes first and the alpha is dropped.
                    q[0] = static_cast<uint8_t>(v >> 16);
                    q[1] = static_cast<uint8_t>(v >> 8);
                    q[2] = static_cast<uint8_t>(v);
                });
                return true;
            }
            // BucketBlit32To8 checks depth and size itself, so a scaled blit to 24 or 8 bits fails
            // there.
            if (dst->mDepth == 24 || dst->mDepth == 8) {
                CPB_PixelBucket to = PB_SubBucket(*dst, d);
                return BucketBlit32To8(to, PB_SubBucket(*src, s));
            }
            return false;
        case 8:
            if (!sameSize)
                return false;
            if (dst->mDepth == 32 && dst->mPixelBits == 32) {
                // Grey fills the first three bytes of the pixel; the fourth keeps its value.
                ForEachPixel(dst, d, src, s, [](const uint8_t* p, uint8_t* q) { q[0] = q[1] = q[2] = p[0]; });
                return true;
            }
            if (dst->mDepth == 8) {
                ForEachPixel(dst, d, src, s, [](const uint8_t* p, uint8_t* q) { q[0] = p[0]; });
                return true;
            }
            return false;
        default: return false;
    }
}

bool CPB_PixelFX::BucketBlit32To8(CPB_PixelBucket& dst8, const CPB_PixelBucket& src32) {
    if (!dst8.mValid || !src32.mValid || dst8.mDepth != 8 || src32.mDepth != 32 || dst8.mWidth != src32.mWidth ||
        dst8.mHeight != src32.mHeight)
        return false;
    const CPB_Rect all = PB_BucketBounds(dst8);
    ForEachPixel(&dst8, all, &src32, all, [](const uint8_t* p, uint8_t* q) {
        // White gives (255 + 255 + 511) >> 2 = 255 and pure red 510 >> 2 = 127. The lowest of the
        // nine bits is green's top bit, and the sum cannot pass 1021, so the result fits a byte.
        uint32_t v;
        std::memcpy(&v, p, 4);
        // Red counts about twice: nine bits of it from bit 15 up.
        q[0] = static_cast<uint8_t>(((v & 0xFF) + ((v >> 8) & 0xFF) + ((v >> 15) & 0x1FF)) >> 2);
    });
    return true;
}

// Compares depth only; the sizes may differ.
bool CPB_PixelFX::CompatiblePixelBuckets(const CPB_PixelBucket* a, const CPB_PixelBucket* b) {
    return a && b && a->mValid && b->mValid && a->mDepth == b->mDepth;
}

// Compares geometry and row order, not pixels, and does not look at mValid.
bool CPB_PixelFX::EqualBuckets(const CPB_PixelBucket* a, const CPB_PixelBucket* b) {
    return a && b && a->mHeight == b->mHeight && a->mWidth == b->mWidth && a->mRowBytes == b->mRowBytes &&
           a->mDepth == b->mDepth && a->mTopDown == b->mTopDown;
}

void CPB_PixelFX::FlipBlitRect(const CPB_PixelBucket* bucket, CPB_Rect* rect) {
    if (!bucket || !rect || bucket->mTopDown)
        return;
    // The old top is saved because the next line overwrites it. At height 100, rows 10..30 become
    // 70..90, and a second call restores them.
    const int32_t top = rect->top;
    rect->top = bucket->mHeight - rect->bottom;
    rect->bottom = bucket->mHeight - top;
}
