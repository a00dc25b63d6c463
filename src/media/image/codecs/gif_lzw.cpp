/*
 * Decodes LZW codes one index at a time. NextIndex reads codes until one yields a string, which
 * Expand stacks backwards so that popping gives the indexes in order. The table holds each string
 * as a prefix code and a last index, and it grows by one entry per code after the first that
 * follows a clear.
 */
#include "media/image/codecs/gif_lzw.h"

GifLzwDecoder::GifLzwDecoder(LittleEndianReader& file, int minimumCodeSize)
    : fFile(file), fMinimumCodeSize(minimumCodeSize), fClearCode(1u << minimumCodeSize), fEndCode(fClearCode + 1) {
    ClearTable();
}

unsigned GifLzwDecoder::NextIndex() {
    while (fStackSize == 0 && !fEnded) {
        const unsigned code = ReadCode();
        if (code == fClearCode)
            ClearTable();
        else if (code == fEndCode)
            fEnded = true;
        else
            Expand(code);
    }
    return fStackSize > 0 ? fStack[--fStackSize] : 0;
}

void GifLzwDecoder::ClearTable() {
    fCodeSize = fMinimumCodeSize + 1;
    fNextCode = fEndCode + 1;
    fPreviousCode = kNoCode;
}

unsigned GifLzwDecoder::ReadCode() {
    while (fBitCount < fCodeSize) {
        if (fLeftInBlock == 0)
            fLeftInBlock = fFile.U8();
        // A block of length 0 ends the data, and a failed file is treated alike, so NextIndex
        // cannot loop for ever.
        if (fLeftInBlock == 0 || fFile.Failed())
            return fEndCode;
        --fLeftInBlock;
        // Codes are packed from the lowest bit up and may straddle bytes and sub-blocks.
        fBits |= uint32_t{fFile.U8()} << fBitCount;
        fBitCount += 8;
    }
    const unsigned code = fBits & ((1u << fCodeSize) - 1);
    fBits >>= fCodeSize;
    fBitCount -= fCodeSize;
    return code;
}

/// Stacks the string of `code`, last index first, and adds the next entry to the table.
void GifLzwDecoder::Expand(unsigned code) {
    const bool isFirst = fPreviousCode == kNoCode;
    // The first code after a clear must be a plain index, and later ones may reach at most the
    // entry about to be made.
    if (code > (isFirst ? fClearCode : fNextCode))
        code = 0;

    unsigned link = code;
    if (code == fNextCode) {
        // The entry that is about to be made: the previous string and its own first index.
        fStack[fStackSize++] = fFirstIndex;
        link = fPreviousCode;
    }
    for (; link > fEndCode; link = fPrefix[link])
        fStack[fStackSize++] = fSuffix[link];
    fFirstIndex = static_cast<uint16_t>(link);
    fStack[fStackSize++] = fFirstIndex;

    if (!isFirst && fNextCode < kTableSize) {
        fPrefix[fNextCode] = static_cast<uint16_t>(fPreviousCode);
        fSuffix[fNextCode] = fFirstIndex;
        ++fNextCode;
        // With a minimum size of 2, entries start at 6 in 3 bits; once 7 is added, codes take 4
        // bits. A full table stays at 12.
        if (fNextCode == 1u << fCodeSize && fNextCode < kTableSize)
            ++fCodeSize;
    }
    fPreviousCode = code;
}
