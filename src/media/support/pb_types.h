#pragma once

#include <cstddef>
#include <cstdint>

// The software rasterizer's plain records.

struct CPB_Point {
    int32_t x = 0;
    int32_t y = 0;
};

/// Right and bottom are exclusive.
struct CPB_Rect {
    /// The nine anchors, row by row.
    enum EPosition : int { kTopLeft, kTop, kTopRight, kLeft, kCenter, kRight, kBottomLeft, kBottom, kBottomRight };

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

inline void SetBRect(CPB_Rect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    *rect = {left, top, right, bottom};
}

/// In the order of memory: to the rasterizer blue, green, red and alpha.
struct PB_Pixel32 {
    uint8_t mByte0 = 0;
    uint8_t mByte1 = 0;
    uint8_t mByte2 = 0;
    uint8_t mByte3 = 0;

    bool operator==(const PB_Pixel32&) const = default;
};

/// Describes pixels that something else owns.
struct CPB_PixelBucket {
    uint8_t* mBaseAddr = nullptr;  ///< The lowest address.
    int32_t mRowBytes = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mDepth = 0;
    int32_t mPixelBits = 0;
    int32_t mPixelBytes = 0;
    uint32_t mTopDown = 0;
    uint8_t* mRow0 = nullptr;  ///< The top row.
    int32_t mRowPad = 0;
    int32_t mRowDataBytes = 0;
    int32_t mRowStride = 0;  ///< To the row below.
    int32_t mRowSkip = 0;    ///< From the end of a row's pixels to the row below.
    int32_t mPixelFormat = 0;
    bool mValid = false;

    uint8_t* PixelPtr(int x, int y) const { return mRow0 + ptrdiff_t{y} * mRowStride + ptrdiff_t{x} * mPixelBytes; }
};
