#pragma once

#include <array>
#include <cstdint>

#include "media/image/codecs/gif_format.h"
#include "media/image/codecs/little_endian.h"

/// Turns the LZW codes in the sub-blocks of a GIF image into colour indexes.
/// Damaged codes, and whatever is asked for after the end code, give index 0.
class GifLzwDecoder {
public:
    static constexpr int kSmallestCodeSize = kGifSmallestCodeSize;
    static constexpr int kLargestCodeSize = kGifLargestCodeSize;

    /// `file` stands at the first sub-block.
    GifLzwDecoder(LittleEndianReader& file, int minimumCodeSize);

    unsigned NextIndex();

private:
    static constexpr unsigned kTableSize = 4096;
    static constexpr unsigned kNoCode = kTableSize;

    void ClearTable();
    unsigned ReadCode();
    void Expand(unsigned code);

    LittleEndianReader& fFile;
    const int fMinimumCodeSize;
    const unsigned fClearCode;
    const unsigned fEndCode;
    bool fEnded = false;

    int fLeftInBlock = 0;
    uint32_t fBits = 0;
    int fBitCount = 0;
    int fCodeSize = 0;

    unsigned fNextCode = 0;
    unsigned fPreviousCode = kNoCode;
    uint16_t fFirstIndex = 0;  ///< Of the previous code's string.
    /// A code's prefix is always a smaller code, so no string is longer than the table.
    std::array<uint16_t, kTableSize> fPrefix{};
    std::array<uint16_t, kTableSize> fSuffix{};
    std::array<uint16_t, kTableSize> fStack{};
    unsigned fStackSize = 0;
};
