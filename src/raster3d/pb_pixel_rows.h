#pragma once

#include <algorithm>
#include <cstdint>

#include "raster3d/pb_bucket.h"

// Rectangles and pixel addresses as the pixel effects use them.

inline CPB_Rect PB_IntersectRect(const CPB_Rect& a, const CPB_Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

inline bool PB_IsEmptyRect(const CPB_Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

inline CPB_Rect PB_BucketBounds(const CPB_PixelBucket& b) {
    return {0, 0, b.mWidth, b.mHeight};
}

/// Pixel (x, y), stepping mPixelBits / 8 bytes a pixel.
inline uint8_t* PB_PixelAt(const CPB_PixelBucket& b, int32_t x, int32_t y) {
    return b.mRow0 + ptrdiff_t{y} * b.mRowStride + ptrdiff_t{x} * (b.mPixelBits >> 3);
}

inline uint32_t* PB_Pixel32At(const CPB_PixelBucket& b, int32_t x, int32_t y) {
    return reinterpret_cast<uint32_t*>(PB_PixelAt(b, x, y));
}
