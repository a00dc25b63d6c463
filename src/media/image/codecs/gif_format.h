#pragma once

#include <cstddef>
#include <cstdint>

// What the GIF format fixes, for our reader and for the picture decoder's check of the files that FreeImage reads.

constexpr uint8_t kGifExtensionIntroducer = '!';
constexpr uint8_t kGifImageIntroducer = ',';
constexpr uint8_t kGifTrailer = ';';

/// In the flags of the screen and of an image.
constexpr int kGifHasColorTableBit = 0x80;
constexpr int kGifColorTableSizeBits = 0x07;

/// The bits of the smallest colour index, from which LZW codes grow.
constexpr int kGifSmallestCodeSize = 2;
constexpr int kGifLargestCodeSize = 11;

/// No LZW code stands for a longer string of indexes than its table has entries.
constexpr int64_t kGifMostIndexesPerCode = 4096;

/// Whether `bytes` of a GIF picture's data could hold the codes of so many pixels, each code having at least one bit
/// more than the smallest index. A header that claims more is damaged, and must not make us allocate and fill its
/// pixels.
constexpr bool GifDataCouldHoldPixels(size_t bytes, int minimumCodeSize, int64_t pixels) {
    return pixels <= static_cast<int64_t>(bytes) * 8 / (minimumCodeSize + 1) * kGifMostIndexesPerCode;
}
