/*
 * Fills, inverts and scrolls rectangles of a bucket in place. The three fill methods cut a given
 * rectangle to mClipRect and pass the object's transparency and procedure to
 * BucketFillRectAlphaOrColor, which cuts it to the bucket, turns the transparency into a weight
 * and chooses between a plain fill and per-pixel blending. Plain fills take 8, 16 and 32 bits;
 * partial weights, single parts and procedures need 32. Scrolling does not use mClipRect.
 */
#include <algorithm>
#include <cstring>

#include "raster3d/pb_fixed.h"
#include "raster3d/pb_pixel_blend.h"
#include "raster3d/pb_pixel_fx.h"
#include "raster3d/pb_pixel_rows.h"

namespace {

/// Which parts a fill writes, one bit each.
enum EFillMode : int { kFillAlpha = 1, kFillColor = 2, kFillWithProc = 4 };

uint32_t FillPixel(uint32_t p, uint32_t colour, int mode, uint32_t w, PB_ChopProc proc) {
    // For alpha or colour alone, weights 255 and 256 both replace the part outright. The
    // whole-pixel case blends at the exact weight, where 256 gives v.
    const bool partial = w < 255;
    // The procedure sees the fill colour as its source and the present pixel as its destination.
    const uint32_t v = (mode & kFillWithProc) ? proc(colour, p) : colour;
    switch (mode & (kFillAlpha | kFillColor)) {
        case kFillAlpha: return partial ? PB_BlendAlpha(p, v, w) : (p & 0x00FFFFFF) | (v & 0xFF000000);
        case kFillColor: return partial ? PB_BlendColor(p, v, w) : (p & 0xFF000000) | (v & 0x00FFFFFF);
        default: return PB_BlendPaired(p, v, w);
    }
}

/// rect cut to mClipRect when given; true when something is left (or none was given).
bool ClipToFx(const CPB_Rect* rect, const CPB_Rect& clip, CPB_Rect* out) {
    // *out stays untouched here, so callers must pass on a null rectangle and not their own r.
    if (!rect)
        return true;
    *out = PB_IntersectRect(*rect, clip);
    return !PB_IsEmptyRect(*out);
}

}  // namespace

int CPB_PixelFX::WeightOf(float transparency) {
    // PB_FloatToFixed is defined for every float, NaN and infinities too, and answers those outside the range.
    const int32_t t = PB_FloatToFixed(transparency * 256);
    // A transparency of 0.25 gives t = 64 and weight 192.
    return t >= 0 && t <= 256 ? 256 - t : kBadWeight;
}

bool CPB_PixelFX::BucketFillRect(CPB_PixelBucket* bucket, const CPB_Rect* rect, uint32_t colour) {
    CPB_Rect r;
    if (!ClipToFx(rect, mClipRect, &r))
        return true;
    return BucketFillRectAlphaOrColor(bucket, rect ? &r : nullptr, colour, true, true, mTransparency, mChopProc);
}

bool CPB_PixelFX::BucketFillColorRect(CPB_PixelBucket* bucket, const CPB_Rect* rect, uint32_t colour) {
    CPB_Rect r;
    if (!ClipToFx(rect, mClipRect, &r))
        return true;
    return BucketFillRectAlphaOrColor(bucket, rect ? &r : nullptr, colour, true, false, mTransparency, mChopProc);
}

bool CPB_PixelFX::BucketFillAlphaRect(CPB_PixelBucket* bucket, const CPB_Rect* rect, uint32_t colour) {
    CPB_Rect r;
    if (!ClipToFx(rect, mClipRect, &r))
        return true;
    return BucketFillRectAlphaOrColor(bucket, rect ? &r : nullptr, colour, false, true, mTransparency, mChopProc);
}

bool CPB_PixelFX::BucketFillRectAlphaOrColor(CPB_PixelBucket* bucket, const CPB_Rect* rect, uint32_t colour,
                                             bool colorPart, bool alphaPart, float transparency, PB_ChopProc proc) {
    if (!bucket || !bucket->mValid)
        return false;
    const CPB_Rect r = PB_IntersectRect(rect ? *rect : PB_BucketBounds(*bucket), PB_BucketBounds(*bucket));
    if (PB_IsEmptyRect(r))
        return false;
    const int weight = WeightOf(transparency);
    const int mode = (alphaPart ? kFillAlpha : 0) | (colorPart ? kFillColor : 0) | (proc ? kFillWithProc : 0);
    // Covers kBadWeight and 0 alike, so a fully transparent fill returns false, whereas BucketBlit
    // returns true for weight 0.
    if (weight <= 0 || mode == 0)
        return false;
    // A procedure sets a third bit in mode, so the comparison also keeps such fills out of this
    // path.
    if (weight == 256 && mode == (kFillAlpha | kFillColor)) {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint8_t* row = PB_PixelAt(*bucket, r.left, y);
            const size_t n = static_cast<size_t>(r.Width());
            switch (bucket->mDepth) {
                // The colour is not converted: 8-bit buckets take its low byte and 16-bit ones its
                // low 16 bits, which must already be in the bucket's layout.
                case 8: std::memset(row, static_cast<uint8_t>(colour), n); break;
                case 16: std::fill_n(reinterpret_cast<uint16_t*>(row), n, static_cast<uint16_t>(colour)); break;
                case 32: std::fill_n(reinterpret_cast<uint32_t*>(row), n, colour); break;
                // Returns on the first row, before anything is written.
                default: return false;
            }
        }
        return true;
    }
    if (bucket->mDepth != 32)
        return false;
    const uint32_t w = static_cast<uint32_t>(weight);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(PB_PixelAt(*bucket, r.left, y));
        for (int32_t x = 0; x < r.Width(); ++x)
            row[x] = FillPixel(row[x], colour, mode, w, proc);
    }
    return true;
}

bool CPB_PixelFX::BucketInvertRect(CPB_PixelBucket* bucket, const CPB_Rect* rect, bool color, bool alpha) {
    if (!bucket || !bucket->mValid)
        return false;
    CPB_Rect r = PB_IntersectRect(rect ? *rect : PB_BucketBounds(*bucket), PB_BucketBounds(*bucket));
    if (PB_IsEmptyRect(r))
        return false;
    // Cut to the bucket first and to mClipRect second, because the outcomes differ: missing the
    // bucket is a failure, being clipped away is a success.
    r = PB_IntersectRect(r, mClipRect);
    if (PB_IsEmptyRect(r))
        return true;
    uint32_t mask = 0;
    // An 8-bit bucket ignores both flags. At 32 bits with neither flag, or at another depth, the
    // mask stays 0 and the call fails.
    if (bucket->mDepth == 8)
        mask = 0xFF;
    else if (bucket->mDepth == 32)
        mask = (color ? 0x00FFFFFFu : 0) | (alpha ? 0xFF000000u : 0);
    if (mask == 0)
        return false;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* row = PB_PixelAt(*bucket, r.left, y);
        for (int32_t x = 0; x < r.Width(); ++x) {
            if (bucket->mDepth == 8)
                row[x] = static_cast<uint8_t>(~row[x]);
            else
                reinterpret_cast<uint32_t*>(row)[x] ^= mask;
        }
    }
    return true;
}

bool CPB_PixelFX::BucketScrollRect(CPB_PixelBucket* bucket, const CPB_Rect* rect, int dx, int dy) {
    if (!bucket || !bucket->mValid)
        return false;
    const CPB_Rect bounds = PB_BucketBounds(*bucket);
    // One rectangle is both the source and the bounds of the destination: clipping it to the bucket clips where
    // the pixels may go too, so both stay inside the bucket.
    CPB_Rect src = rect ? *rect : bounds;
    // Moving ten columns right by 3 copies columns 0..6 onto 3..9; columns 0..2 keep their old
    // pixels.
    CPB_Rect dst{src.left + dx, src.top + dy, src.right + dx, src.bottom + dy};
    if (!PB_AdjustBlitRects(&bounds, &src, &src, &dst))
        return false;
    // mDepth counts bits, so ten pixels of 16 bits are 160 >> 3 = 20 bytes.
    const size_t bytes = (static_cast<size_t>(dst.Width()) * bucket->mDepth) >> 3;
    const bool upward = dst.top > src.top;  // copy from the bottom up, so that overlapping rows survive
    for (int32_t i = 0; i < dst.Height(); ++i) {
        const int32_t k = upward ? dst.Height() - 1 - i : i;
        // With dy = 0 both spans lie in the same row and may overlap, which memmove allows and
        // memcpy does not.
        std::memmove(PB_PixelAt(*bucket, dst.left, dst.top + k), PB_PixelAt(*bucket, src.left, src.top + k), bytes);
    }
    return true;
}
