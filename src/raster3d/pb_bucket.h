#pragma once

#include "media/support/pb_types.h"

// The rasterizer's points, and what it does with the pixel buckets and rectangles of media.

/// A texture coordinate, or any pair of floats.
struct CPB_Point2d {
    float x = 0;
    float y = 0;
};

/// A projected vertex (screen x and y, depth z), or a red, green and blue triple with 1.0 as full.
struct CPB_Point3d {
    float x = 0;
    float y = 0;
    float z = 0;
};

/// Fills every field of `bucket` from the given description; a negative height counts as its size. Bottom-up rows
/// put row 0 at the highest address.
void PB_DescribeBucket(CPB_PixelBucket* bucket, uint8_t* base, int32_t rowBytes, int32_t width, int32_t height,
                       int32_t depth, int32_t pixelBits, int32_t pixelBytes, bool topDown, int32_t pixelFormat);

/// Whether `bucket` describes pixels of that depth that can be read: valid, with rows, and not empty.
inline bool PB_Readable(const CPB_PixelBucket* bucket, int32_t depth) {
    return bucket && bucket->mValid && bucket->mRow0 && bucket->mDepth == depth && bucket->mWidth > 0 &&
           bucket->mHeight > 0;
}

/// The part of `rect` that lies inside `parent`, sharing its pixels and its row pitch; all zero and invalid when
/// nothing is left or the parent is invalid.
CPB_PixelBucket PB_SubBucket(const CPB_PixelBucket& parent, const CPB_Rect& rect);

/// The rectangle spanned by two corners; untouched when either is null.
void PB_RectFromPoints(CPB_Rect* rect, const CPB_Point* a, const CPB_Point* b);

/// Clips a blit's rectangles to their bounds in place, scaling the other side's edges for a scaled blit; true when
/// something is left to draw.
bool PB_AdjustBlitRects(const CPB_Rect* srcBounds, const CPB_Rect* dstBounds, CPB_Rect* srcRect, CPB_Rect* dstRect);

/// Writes up to four rectangles that together cover a minus b (left, right, top and bottom strips) and returns
/// their count.
int PB_SubtractRect(const CPB_Rect* a, const CPB_Rect* b, CPB_Rect* out);

/// Moves `rect`, keeping its size, to lie inside `bounds`; one larger than bounds ends on their right and bottom.
void FitRectInRect(CPB_Rect* rect, const CPB_Rect* bounds);
