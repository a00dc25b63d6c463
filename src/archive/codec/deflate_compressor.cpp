/*
 * Turns the source into a sequence of deflate blocks. A match finder, chosen by level, window and
 * worker count, yields literals and matches; these are queued as symbols while the Huffman
 * encoders count them. When the queue is full or the input ends, the block gets its own codes and
 * is written either with them or as plain bytes, whichever is estimated smaller. The finder must
 * still stand at the end of the block at that moment, since a stored block is copied out of its
 * window.
 */
#include "archive/codec/deflate_compressor.h"

#include <algorithm>

#include "archive/basic/exception.h"
#include "archive/codec/deflate_code_lengths.h"
#include "archive/codec/deflate_new_input.h"
#include "archive/codec/deflate_old_input.h"
#include "archive/codec/deflate_parallel_input.h"
#include "archive/codec/deflate_tables.h"
#include "archive/sys/pool.h"

namespace deflate {

namespace {

int clamp_extent(int extent) {
    return std::clamp(extent == -1 ? 15 : extent, 10, 25);
}

int clamp_level(int level) {
    if (level == -1)
        return 6;
    if (level <= 0)
        return 1;
    return std::min(level, 15);
}

constexpr uint64_t kMaxStoredLength = 65535;

}  // namespace

compressor::compressor(nio::input& source, nio::output& sink, int extent, int level, bool zip)
    : nio::transform(source, sink),
      fExtent(clamp_extent(extent)),
      fLevel(clamp_level(level)),
      fZip(zip),
      fBits(sink),
      fFlags(std::make_unique_for_overwrite<uint8_t[]>(_buffer_size)),
      fValues(std::make_unique_for_overwrite<uint8_t[]>(_buffer_size)),
      fDistances(std::make_unique_for_overwrite<uint32_t[]>(_buffer_size)) {
    // Literal and distance codewords stop at 15 bits because code-length symbols from 16 up stand
    // for runs. Secondary ones stop at 7 because their sizes are sent in 3 bits.
    fLiteralEncoder.init(kLiteralSymbols, length_slot_bits.data(), kFirstLength, 15);
    fDistanceEncoder.init(kDistanceSymbols, distance_slot_bits.data(), 0, 15);
    fSecondaryEncoder.init(19, secondary_bits.data(), 0, 7);
}

compressor::~compressor() = default;

void compressor::_run() {
    if (fZip && fExtent != 15 && fExtent != 16)
        throw basic::algorithm_exception("deflate extent is outside zip range");
    fWindowSize = uint64_t{1} << fExtent;
    // Length 258 would need Deflate64's symbol 285, which carries 16 extra bits there.
    fMaxMatch = fZip && fExtent == 16 ? 257 : 258;
    // An explicit worker count wins whatever the size; otherwise only a large expected input asks
    // the pool. Fewer than two workers, or a window above 64 KiB, falls back to the serial finder.
    unsigned workers = fWorkers;
    if (workers == 0 && fExpectedSize >= kParallelSize)
        workers = static_cast<unsigned>(std::min<size_t>(sys::pool::shared().limit(), kParallelWorkers));
    if (fLevel <= 9 && workers >= 2 && fWindowSize <= 65536)
        fFinder = std::make_unique<parallel_input>(*fSource, fWindowSize, fMaxMatch, fLevel, workers);
    else if (fLevel <= 9)
        fFinder = std::make_unique<old_input>(*fSource, fWindowSize, fMaxMatch, fLevel);
    else
        fFinder = std::make_unique<new_input>(*fSource, fWindowSize, fMaxMatch,
                                              static_cast<unsigned>(_level_good_match_length[fLevel]));
    fLiteralEncoder.begin();
    fDistanceEncoder.begin();
    fSymbols = 0;
    fBlockLength = 0;
    fFinder->init();
    fBits.begin();
    // The decompressor reads this byte back when it is constructed with extent 0.
    if (!fZip)
        fBits.write_bits(static_cast<unsigned>(fExtent), 8);

    // The hash-chain finder's calls are direct, and mostly inlined, in the loop that runs for every symbol.
    if (auto* chain = dynamic_cast<old_input*>(fFinder.get()))
        _compress(*chain);
    else if (auto* parallel = dynamic_cast<parallel_input*>(fFinder.get()))
        _compress(*parallel);
    else
        _compress(*fFinder);
    fBits.flush();
    fFinder.reset();
}

template <class Finder>
void compressor::_compress(Finder& finder) {
    // With a maximum match of 258 this is 65277: a block still below it can take one more match
    // and end at no more than 65534 bytes, within the 16-bit length of a stored block.
    uint64_t const stored_limit = kMaxStoredLength - fMaxMatch;
    for (;;) {
        // Tested before the block is written because the last-block bit comes first. An empty
        // input therefore still produces one final block.
        bool const ended = finder.ended();
        if (ended || fSymbols == _buffer_size ||
            (fLevel > 9 && fBlockLength >= stored_limit && finder.at_step_boundary())) {
            fBits.write_bit(ended ? 1 : 0);
            _deflate_block();
            // The code sizes of the block just written serve as price estimates for parsing the
            // next one. They are set even if that block was stored.
            finder.set_literal_costs(fLiteralSizes);
            finder.set_distance_costs(fDistanceSizes);
            fBlockLength = 0;
        }
        if (ended)
            break;
        uint64_t distance = 0;
        // The finder moves past what it returns, which is why a literal is then found at offset
        // -1.
        unsigned const length = finder.longest_match(distance);
        if (length >= 3)
            _process_match(distance, length - 3);
        else
            _process_literal(*finder.at(-1));
        fBlockLength += length;
    }
}

void compressor::_process_literal(uint8_t byte) {
    fFlags[fSymbols] = 0;
    fValues[fSymbols] = byte;
    ++fSymbols;
    fLiteralEncoder.add(byte);
}

// The length arrives less 3, so 3 to 258 fits a byte as 0 to 255. The distance is 0-based: 0 means
// the previous byte.
void compressor::_process_match(uint64_t distance, unsigned length_code) {
    fFlags[fSymbols] = 1;
    fValues[fSymbols] = static_cast<uint8_t>(length_code);
    fDistances[fSymbols] = static_cast<uint32_t>(distance);
    ++fSymbols;
    fLiteralEncoder.add(kFirstLength + length_slot_index[length_code]);
    fDistanceEncoder.add(static_cast<int>(distance_slot(distance)));
}

void compressor::_deflate_block() {
    // Counted before the tree is built, so that the end-of-block symbol has a codeword in every
    // block.
    fLiteralEncoder.add(kEndOfBlock);
    fLiteralEncoder.make_tree(fLiteralSizes);
    fDistanceEncoder.make_tree(fDistanceSizes);
    int hlit = kLiteralSymbols;
    // Trailing unused symbols are not sent. The floors of 257, 1 and 4 here and below are the
    // smallest counts the header fields can express, as each is sent less its floor.
    while (hlit > 257 && fLiteralSizes[hlit - 1] == 0)
        --hlit;
    int hdist = kDistanceSymbols;
    while (hdist > 1 && fDistanceSizes[hdist - 1] == 0)
        --hdist;

    fSecondaryEncoder.begin();
    _secondary_acquire(fLiteralSizes, hlit);
    _secondary_acquire(fDistanceSizes, hdist);
    fSecondaryEncoder.make_tree(fSecondarySizes);
    int hclen = 19;
    while (hclen > 4 && fSecondarySizes[secondary_map[static_cast<size_t>(hclen) - 1]] == 0)
        --hclen;

    // Both costs are in bits and leave out the block type, which either form needs. The 14 is the
    // three count fields, 5 + 5 + 4, with one bit more outside zip; the 32 is the stored length
    // and its complement. A block of 100 bytes thus costs 832 bits stored.
    uint64_t const dynamic_cost = fLiteralEncoder.cost() + fDistanceEncoder.cost() + fSecondaryEncoder.cost() +
                                  3 * static_cast<uint64_t>(hclen) + 14 + (fZip ? 0 : 1);
    uint64_t const stored_cost = 8 * fBlockLength + 32;
    // Storing also needs a length that fits 16 bits and all the block's bytes still held by the
    // finder; otherwise the Huffman form is used even if it is larger.
    if (dynamic_cost < stored_cost || fBlockLength > kMaxStoredLength || !fFinder->holds(fBlockLength))
        _deflate_dynamic(hlit, hdist, hclen);
    else
        _deflate_stored();

    // Reset only now, because writing the block reads the codewords and the queue. The caller
    // clears fBlockLength.
    fLiteralEncoder.begin();
    fDistanceEncoder.begin();
    fSymbols = 0;
}

void compressor::_deflate_stored() {
    fBits.write_bits(0, 2);
    fBits.align();
    auto const length = static_cast<uint32_t>(fBlockLength);
    fBits.write_bits(length, 16);
    // The decompressor checks that the two fields are complements: length 5 goes as 0x0005 and
    // 0xFFFA.
    fBits.write_bits(~length & 0xFFFF, 16);
    fBits.align();
    fBits.write_bytes(reinterpret_cast<char const*>(fFinder->at(-static_cast<long>(fBlockLength))), length);
}

void compressor::_deflate_dynamic(int hlit, int hdist, int hclen) {
    fBits.write_bits(2, 2);
    fBits.write_bits(static_cast<unsigned>(hlit - 257), 5);
    fBits.write_bits(static_cast<unsigned>(hdist - 1), fZip ? 5 : 6);
    fBits.write_bits(static_cast<unsigned>(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i)
        fBits.write_bits(fSecondarySizes[secondary_map[static_cast<size_t>(i)]], 3);
    _secondary_write(fLiteralSizes, hlit);
    _secondary_write(fDistanceSizes, hdist);

    huffman::encoder const& lit = fLiteralEncoder;
    huffman::encoder const& dist = fDistanceEncoder;
    for (size_t i = 0; i < fSymbols; ++i) {
        if (fFlags[i] == 0) {
            fBits.write_bits(lit.codeword(fValues[i]), lit.size(fValues[i]));
            continue;
        }
        unsigned const l = fValues[i];
        unsigned const slot = length_slot_index[l];
        int const symbol = kFirstLength + static_cast<int>(slot);
        int const length_bits = length_slot_bits[slot];
        // The codeword takes the low bits and the extra bits follow above it, in one write. Length
        // 14 gives l = 11, slot 9 starting at 10, so symbol 266 with extra value 1; after a 7-bit
        // codeword that 1 lands in bit 7 and 8 bits are written.
        fBits.write_bits(lit.codeword(symbol) | uint64_t{l - length_slot_start[slot]} << lit.size(symbol),
                         lit.size(symbol) + length_bits);
        uint32_t const d = fDistances[i];
        unsigned const dslot = distance_slot(d);
        int const distance_bits = distance_slot_bits[dslot];
        int const dsize = dist.size(static_cast<int>(dslot));
        // Widened to 64 bits before the shift, since a long codeword and its extra bits together
        // can exceed 32.
        fBits.write_bits(dist.codeword(static_cast<int>(dslot)) | uint64_t{d - distance_slot_start[dslot]} << dsize,
                         dsize + distance_bits);
    }
    fBits.write_bits(lit.codeword(kEndOfBlock), lit.size(kEndOfBlock));
}

void compressor::_secondary_acquire(uint8_t const* lengths, int n) {
    walk_code_length_runs(lengths, n, [this](int symbol, int) { fSecondaryEncoder.add(symbol); });
}

// Must get the same sizes and count as _secondary_acquire(), or it could meet a symbol that was
// never counted and has no codeword.
void compressor::_secondary_write(uint8_t const* lengths, int n) {
    walk_code_length_runs(lengths, n, [this](int symbol, int extra) { _write_secondary_symbol(symbol, extra); });
}

void compressor::_write_secondary_symbol(int symbol, int extra_value) {
    fBits.write_bits(fSecondaryEncoder.codeword(symbol), fSecondaryEncoder.size(symbol));
    // Only the run symbols 16, 17 and 18 carry extra bits: 2, 3 and 7. A run of 20 zeros is symbol
    // 18 with 20 - 11 = 9 in 7 bits.
    int const extra = secondary_bits[static_cast<size_t>(symbol)];
    if (extra != 0)
        fBits.write_bits(static_cast<unsigned>(extra_value), extra);
}

}  // namespace deflate
