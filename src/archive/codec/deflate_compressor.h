#pragma once

#include <memory>

#include "archive/codec/bit_output.h"
#include "archive/codec/deflate_match_input.h"
#include "archive/codec/huffman_encoder.h"
#include "archive/nio/transform.h"

namespace deflate {

// Compresses a byte stream to deflate (zip, extent 15), Deflate64 (zip, extent 16) or the toolkit's own
// extended stream with windows of 2^10 to 2^25 bytes, which begins with its extent byte.
// Levels 1 to 9 use the hash-chain finder with lazy matching; levels 10 to 15 the optimal parser.
class compressor : public nio::transform {
public:
    // Extent -1 is 15, clamped to 10..25; level -1 is 6, 0 or below -1 is 1, clamped to at most 15.
    compressor(nio::input& source, nio::output& sink, int extent, int level, bool zip);
    ~compressor() override;

    int extent() const { return fExtent; }
    int level() const { return fLevel; }

    // An input expected to be at least this large is parsed a segment at a time on the threads of the codec pool,
    // when there are two or more of them, at levels 1 to 9. The stream is the same.
    static constexpr uint64_t kParallelSize = uint64_t{2} << 20;
    // At most this many segments at a time; each holds up to 3 MB of symbols while it waits to be joined.
    static constexpr unsigned kParallelWorkers = 8;
    void parse_in_parallel_from(uint64_t expected_size) { fExpectedSize = expected_size; }
    // Whatever the size, with `workers` segments at a time (0: as usual).
    void set_parallel_workers(unsigned workers) { fWorkers = workers; }

    // The fast-bytes count of the optimal parser, index level; 0 for levels 0 to 9.
    static constexpr int _level_good_match_length[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 96, 128, 160, 192, 256};

protected:
    void _run() override;

private:
    static constexpr size_t _buffer_size = 8192;  // symbols a block

    // The main loop over one kind of match finder.
    template <class Finder>
    void _compress(Finder& finder);
    void _process_literal(uint8_t byte);
    void _process_match(uint64_t distance, unsigned length_code);
    void _deflate_block();
    void _deflate_stored();
    void _deflate_dynamic(int hlit, int hdist, int hclen);
    void _secondary_acquire(uint8_t const* lengths, int n);
    void _secondary_write(uint8_t const* lengths, int n);
    void _write_secondary_symbol(int symbol, int extra_value);

    int fExtent;
    int fLevel;
    bool fZip;
    uint64_t fExpectedSize = 0;
    unsigned fWorkers = 0;
    uint64_t fWindowSize = 0;
    unsigned fMaxMatch = 258;
    std::unique_ptr<match_input> fFinder;
    nio::bit_output<true> fBits;

    // The block's symbols: a literal (flag 0) or a match (flag 1) with its length - 3 and 0-based distance.
    // Left uninitialised: only the first `fSymbols` are read, and an archive of many small items would
    // otherwise clear them afresh for each one.
    std::unique_ptr<uint8_t[]> fFlags;
    std::unique_ptr<uint8_t[]> fValues;
    std::unique_ptr<uint32_t[]> fDistances;
    size_t fSymbols = 0;
    uint64_t fBlockLength = 0;  // input bytes the block's symbols cover

    huffman::encoder fLiteralEncoder;
    huffman::encoder fDistanceEncoder;
    huffman::encoder fSecondaryEncoder;
    uint8_t fLiteralSizes[286] = {};
    uint8_t fDistanceSizes[50] = {};
    uint8_t fSecondarySizes[19] = {};
};

}  // namespace deflate
