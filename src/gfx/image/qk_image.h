#pragma once

#include <cstddef>
#include <cstdint>

#include "base/math/qk_rect.h"
#include "gfx/image/pixel32.h"

/// Describes pixels that something else owns. Copying it, or taking a View of it, copies no pixels.
///
/// | pixelBits | One pixel                                   |
/// |-----------|---------------------------------------------|
/// | 8         | a palette index                             |
/// | 15, 16    | a 5-5-5 or 5-6-5 word, red in the high bits |
/// | 24        | the bytes blue, green, red                  |
/// | 32        | the bytes alpha, red, green, blue: Pixel32  |
struct QK_image {
    /// The first byte of the top row; null for an empty image.
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelBits = 0;
    int32_t pixelBytes = 0;
    /// From one row to the next. Negative when rows run bottom-up in memory; 0 marks a compiled-in picture that
    /// QK_ImageOps::CorrectBuiltin has yet to prepare.
    int32_t rowBytes = 0;

    constexpr bool IsValid() const { return bits && width > 0 && height > 0; }
    /// Valid, and made of Pixel32.
    constexpr bool Is32Bit() const { return IsValid() && pixelBits == 32; }
    constexpr QK_Rect Bounds() const { return {0, 0, width - 1, height - 1}; }

    // None of these checks its arguments.
    uint8_t* RowPtr(int y) const { return bits + static_cast<ptrdiff_t>(y) * rowBytes; }
    uint8_t* PixelPtr(int x, int y) const { return RowPtr(y) + static_cast<ptrdiff_t>(x) * pixelBytes; }
    Pixel32* Row32(int y) const { return reinterpret_cast<Pixel32*>(RowPtr(y)); }

    /// The part of `rect` that lies inside the image, sharing its pixels. When there is none (a reversed rectangle
    /// included) the view is not valid, and every operation passes over it.
    QK_image View(const QK_Rect& rect) const;

    /// The bytes that a pixel of this depth takes; 0 for a depth that does not exist.
    static constexpr int BytesForDepth(int bitCount) {
        const bool exists = bitCount == 8 || bitCount == 15 || bitCount == 16 || bitCount == 24 || bitCount == 32;
        return exists ? (bitCount + 7) / 8 : 0;
    }
};
