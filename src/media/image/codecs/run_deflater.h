#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "archive/codec/huffman_encoder.h"
#include "gfx/image/vector_level.h"
#include "media/image/codecs/adler32.h"

/// Compresses bytes into bare deflate data (no zlib head or checksum) by runs alone: a byte that repeats the one
/// before it for 3 bytes or more goes as a match at distance 1, everything else as a literal, in blocks with codes of
/// their own. A filtered picture is mostly long runs of zeros, which this finds by a bit for each byte that repeats
/// the one before, 32 bytes a step, where a general compressor looks at every byte; the data are as small as those
/// of zlib's run-length strategy.
class RunDeflater {
public:
    RunDeflater();
    RunDeflater(const RunDeflater&) = delete;
    RunDeflater& operator=(const RunDeflater&) = delete;
    ~RunDeflater();

    /// Compresses more bytes; a run may go on from the bytes of the call before.
    void Add(const uint8_t* bytes, size_t size);
    /// Compresses `count` zeros, as `Add` would, without reading them.
    void AddZeros(size_t count);
    /// Ends the data with its last block. Nothing may be added after it.
    void Finish();
    /// Begins new data, as a new deflater would, keeping the room that the data before took: a writer of a sequence
    /// packs one picture after the other in it.
    void Restart();

    /// The Adler-32 of the bytes given, which ends a zlib stream; whole after `Finish`. Runs are summed in a few steps
    /// each, as they are found, so that the bytes are read once.
    uint32_t Checksum() const { return fChecksum.Value(); }

    /// The compressed bytes that are ready; `Take` removes the first `size` of them.
    const uint8_t* Output() const { return fOut.data(); }
    size_t OutputSize() const { return fUsed; }
    void Take(size_t size);

private:
    void Scan(const uint8_t* bytes, size_t size, uint64_t* repeats);
    void EndRun();
    void AddRun(size_t length);
    void AddLiterals(const uint8_t* bytes, size_t count);
    void AddMatch(size_t length);
    void PushSymbol(uint16_t symbol);
    void WriteBlock(bool last);
    void WriteCodeLengths(int literals, int distances);
    void PutBits(uint32_t value, int count);
    void Reserve(size_t bytes);

    /// A literal's byte, or a match's length - 3 plus 256, all at distance 1.
    std::unique_ptr<uint16_t[]> fSymbols;
    size_t fSymbolCount = 0;
    /// The vectors of the thread that made it, looked up once: a frame's rows come in thousands of pieces.
    VectorLevel fLevel;
    bool fHasPrevious = false;  ///< A match needs a byte before it.
    uint8_t fPrevious = 0;
    size_t fRun = 0;  ///< Bytes after the last symbol that repeat `fPrevious`.
    AdlerSums fChecksum;

    huffman::encoder fLiterals;
    huffman::encoder fDistances;
    huffman::encoder fCodeLengths;

    /// 256 literals and 256 lengths of a match.
    static constexpr size_t kSymbolValues = 512;
    /// The bits of each symbol value in the block being written, and how many.
    uint32_t fCodes[kSymbolValues] = {};
    uint8_t fCodeSizes[kSymbolValues] = {};

    std::vector<uint8_t> fOut;  ///< Its first `fUsed` bytes are written.
    size_t fUsed = 0;
    uint64_t fBits = 0;  ///< Bits not yet in `fOut`, the first in the lowest.
    int fBitCount = 0;
};
