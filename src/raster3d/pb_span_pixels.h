#pragma once

#include <cstdint>

#include "media/support/pb_numeric.h"
#include "raster3d/pb_bucket.h"

// Destination traits: how a span body reaches and blends the pixels of its destination. Each gives the pixel
// type, the row of pixels at line y (bottom-up buckets included) and the blend of a colour over a pixel by the
// scanner's alpha.

/// 8-bit destinations: one byte, an intensity. Flat colour only.
struct CPB_ScanPixel8 {
    using Pixel = uint8_t;
    static constexpr int kDepth = 8;
    static Pixel* Row(const CPB_PixelBucket& b, int32_t y) { return b.mRow0 + ptrdiff_t{y} * b.mRowStride; }
    static Pixel FromColor(uint32_t color) { return static_cast<Pixel>(color); }
    /// old + floor((k - old) a / 256): alpha weighs the colour, as in the other depths.
    static Pixel Blend(Pixel old, Pixel k, int32_t alpha) {
        const int32_t diff = int32_t{k} - int32_t{old};
        return static_cast<Pixel>(old + ((diff * alpha) >> 8));
    }
};

/// The 16-bit layout as a span reads it once per call: where each channel's five top bits sit, and the masks.
struct SPB_Layout16 {
    int shiftR, shiftG, shiftB;
    uint32_t rbMask;

    static SPB_Layout16 Current() { return {grshift16, ggshift16, gbshift16, static_cast<uint32_t>(grbmask16)}; }
    /// Three 5-bit levels (0..31) packed in this layout; the lowest bit of a 6-bit field stays 0.
    uint16_t Pack(uint32_t r5, uint32_t g5, uint32_t b5) const {
        return static_cast<uint16_t>((r5 << shiftR) | (g5 << shiftG) | (b5 << shiftB));
    }
};

/// Blends one field: old + floor((k - old) weight / 2^bits).
inline uint32_t PB_BlendField(uint32_t old, uint32_t k, uint32_t mask, int32_t weight, int bits) {
    const int64_t o = old & mask, n = k & mask;
    // A field at its place times a weight of at most 2^bits fits in 64 bits; floor division is an arithmetic shift.
    // Moving by less than the whole difference keeps the low bits below the field clear.
    const int64_t moved = ((n - o) * weight) >> bits;
    return static_cast<uint32_t>(o + moved) & mask;
}

/// 16-bit destinations in the current layout (grmask16, ggmask16, gbmask16).
struct CPB_ScanPixel16 {
    using Pixel = uint16_t;
    static constexpr int kDepth = 16;
    static Pixel* Row(const CPB_PixelBucket& b, int32_t y) {
        return reinterpret_cast<Pixel*>(b.mRow0) + ptrdiff_t{y} * (b.mRowStride >> 1);
    }
    static Pixel FromColor(uint32_t color) { return static_cast<Pixel>(color); }
    /// old + floor((k - old) w / 32) in each field, with the 5-bit weight w = alpha >> 3. A bit outside the fields
    /// (bit 15 of 5-5-5) follows the lane of the fields that are not red and blue, as the two-lane blend leaves it:
    /// kept at weight 0, so that such a blend changes nothing.
    static Pixel Blend(Pixel old, Pixel k, int32_t alpha) {
        const int32_t w = static_cast<int32_t>(static_cast<uint32_t>(alpha) >> 3);
        const uint32_t fields = static_cast<uint32_t>(grmask16 | ggmask16 | gbmask16) & 0xFFFF;
        uint32_t pixel = PB_BlendField(old, k, static_cast<uint32_t>(grmask16), w, 5) |
                         PB_BlendField(old, k, static_cast<uint32_t>(ggmask16), w, 5) |
                         PB_BlendField(old, k, static_cast<uint32_t>(gbmask16), w, 5);
        if (const uint32_t spare = 0xFFFF & ~fields) {
            const uint32_t n = 0xFFFF & ~static_cast<uint32_t>(grbmask16);
            const int32_t kn = static_cast<int32_t>((k & n) >> 5), on = static_cast<int32_t>((old & n) >> 5);
            pixel |= static_cast<uint32_t>((kn - on) * w + (on << 5)) & n & 0xFFE0 & spare;
        }
        return static_cast<Pixel>(pixel);
    }
};

/// 32-bit destinations, 0xAARRGGBB.
struct CPB_ScanPixel32 {
    using Pixel = uint32_t;
    static constexpr int kDepth = 32;
    static Pixel* Row(const CPB_PixelBucket& b, int32_t y) {
        return reinterpret_cast<Pixel*>(b.mRow0) + ptrdiff_t{y} * (b.mRowStride >> 2);
    }
    static Pixel FromColor(uint32_t color) { return color; }
    /// old + floor((k - old) a / 256) in each of the four bytes.
    static Pixel Blend(Pixel old, Pixel k, int32_t alpha) {
        return PB_BlendField(old, k, 0xFF000000u, alpha, 8) | PB_BlendField(old, k, 0xFF0000, alpha, 8) |
               PB_BlendField(old, k, 0xFF00, alpha, 8) | PB_BlendField(old, k, 0xFF, alpha, 8);
    }
};
