/*
 * Decodes bzip2 streams block by block, from Huffman codes back to the original bytes. For each
 * block the tables are read first, then the symbols, which fill fTT and fByteCount, and the
 * inverse transform and run expansion consume both. Decoded bytes gather in fOut, and flushing it
 * feeds the block checksum and the sink together. A block's bytes therefore reach the sink before
 * its checksum is compared, and a mismatch is reported by an exception after the fact. Malformed
 * input also ends in an exception.
 */
#include "archive/codec/bzip2_decompressor.h"

#include <cstring>

#include "archive/basic/exception.h"
#include "archive/codec/bzip2_randomisation.h"

namespace bzip2 {

namespace {

constexpr uint8_t kBlockMagic[6] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
constexpr uint8_t kEndMagic[6] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
constexpr int kMaxSelectors = 18002;  // 2 + 900000 / 50
constexpr int kGroupLength = 50;
constexpr int kRunA = 0, kRunB = 1;
constexpr size_t kOutSize = 4096;

[[noreturn]] void data_error() {
    throw basic::algorithm_exception("bzip2 data error");
}

}  // namespace

decompressor::decompressor(nio::input& source, nio::output& sink)
    : nio::transform(source, sink),
      fSelectors(kMaxSelectors),
      fTables(std::make_unique<table_decoder[]>(6)),
      fOut(std::make_unique<char[]>(kOutSize)) {}

decompressor::~decompressor() = default;

void decompressor::_run() {
    for (bool first = true; _stream_follows(first); first = false)
        _decode_stream();
    _flush();
    // The work array is shared by consecutive streams and released once none follows; the size is
    // zeroed with it so that another run allocates anew.
    fTT.reset();
    fTTSize = 0;
}

// Looks at the next ten bytes, which stay unread: "BZh", the block-size digit and a block or end magic.
bool decompressor::_stream_follows(bool first) {
    if (fBits)
        fBits->end();  // hands back what it read ahead
    char head[10];
    size_t const got = fSource->read_fully(head, sizeof head);
    fSource->unread(head, got);
    if (got == 0)
        return false;
    // Ten bytes are present in even the shortest stream, which has 4 of header, 6 of end magic and
    // 4 of checksum. The first byte of a block magic is not compared, here or in _decode_block.
    bool const is_stream = got == 10 && std::memcmp(head, "BZh", 3) == 0 && head[3] >= '1' && head[3] <= '9' &&
                           (std::memcmp(head + 5, kBlockMagic + 1, 5) == 0 || std::memcmp(head + 4, kEndMagic, 6) == 0);
    if (!is_stream && first)
        throw basic::algorithm_exception("not a bzip2 compressed stream");
    return is_stream;
}

// Takes at most 24 bits, the limit of read_bits, so a real value is never negative and -1 can only
// mean that the source ended.
uint32_t decompressor::_bits(int n) {
    int32_t const value = fBits->read_bits(n);
    if (value < 0)
        data_error();
    return static_cast<uint32_t>(value);
}

void decompressor::_decode_stream() {
    fBits = std::make_unique<bits_type>(*fSource);
    fBits->begin();
    _bits(24);  // "BZh", checked when the stream was found
    int const digit = static_cast<int>(_bits(8));
    if (digit < '1' || digit > '9')
        throw basic::algorithm_exception("bad bzip2 block size");
    // The digit counts units of 100000 bytes, so '9' gives 900000, the upper bound for every index
    // into fTT.
    fBlockSize = static_cast<uint32_t>(digit - '0') * 100000;
    if (fTTSize < fBlockSize) {
        // Frees the smaller array before allocating, so that the two are not held at once.
        fTT.reset();
        fTT.reset(new uint32_t[fBlockSize]);
        fTTSize = fBlockSize;
    }
    fCombinedCrc = 0;
    while (_decode_block()) {
    }
}

bool decompressor::_decode_block() {
    uint8_t magic[6];
    for (auto& byte : magic)
        byte = static_cast<uint8_t>(_bits(8));
    if (std::memcmp(magic, kEndMagic, 6) == 0) {
        uint32_t const stored = _bits(16) << 16 | _bits(16);
        if (stored != fCombinedCrc)
            throw basic::digest_exception("file digest mismatch, data is invalid");
        // The stream ends on a byte boundary; dropping the leftover bits lets the search for a
        // next stream begin at a whole byte.
        fBits->align();
        return false;
    }
    if (std::memcmp(magic + 1, kBlockMagic + 1, 5) != 0)
        throw basic::algorithm_exception("not a bzip2 compressed stream");
    fStoredBlockCrc = _bits(16) << 16 | _bits(16);
    fRandomised = _bits(1) != 0;
    fOrigPtr = _bits(24);
    // A coarse early bound; the exact one has to wait until the block's length is known.
    if (fOrigPtr > fBlockSize + 10)
        throw basic::algorithm_exception("bad bz2 original pointer");
    _read_tables();
    _read_symbols();
    // fOrigPtr indexes fTT in _decode_rle, so it must lie within the entries written. This also
    // refuses an empty block, for which every pointer is out of range.
    if (fOrigPtr >= fBlockLength)
        data_error();
    fBlockCrc.begin();
    _decode_rle();
    _flush();  // the block's bytes are passed on before the check
    fBlockCrc.end();
    uint32_t const computed = fBlockCrc.result();
    if (computed != fStoredBlockCrc) {
        throw basic::digest_exception("block digest mismatch, data is invalid");
    }
    // Rotates left by one bit before mixing in the block's checksum, so the order of the blocks
    // matters.
    fCombinedCrc = ((fCombinedCrc << 1) | (fCombinedCrc >> 31)) ^ computed;
    return true;
}

void decompressor::_read_tables() {
    // The bytes in use come as a two-level bitmap: 16 bits name the groups present, then each such
    // group has 16 bits of its own. Group 6 with bit 1 set gives 6 * 16 + 1 = 97. fSeqToUnseq thus
    // lists the used bytes in ascending order.
    uint32_t const groups_in_use = _bits(16);
    fInUse = 0;
    for (int group = 0; group < 16; ++group) {
        if (!(groups_in_use & (0x8000u >> group)))
            continue;
        uint32_t const bytes = _bits(16);
        for (int j = 0; j < 16; ++j)
            if (bytes & (0x8000u >> j))
                fSeqToUnseq[fInUse++] = static_cast<uint8_t>(group * 16 + j);
    }
    if (fInUse == 0)
        data_error();
    // Two run symbols, fInUse - 1 move-to-front positions and the end-of-block symbol.
    fAlphaSize = fInUse + 2;

    fGroups = static_cast<int>(_bits(3));
    fSelectorCount = static_cast<int>(_bits(15));
    if (fGroups < 2 || fGroups > 6 || fSelectorCount < 1 || fSelectorCount > kMaxSelectors)
        data_error();
    uint8_t order[6] = {0, 1, 2, 3, 4, 5};
    // Each selector is a count of 1 bits closed by a 0, taken as a position in a move-to-front
    // list. At the start, 110 picks position 2, which is table 2, and the list becomes 2, 0, 1 and
    // so on.
    for (int i = 0; i < fSelectorCount; ++i) {
        int j = 0;
        while (_bits(1) != 0)
            if (++j >= fGroups)
                data_error();
        uint8_t const chosen = order[j];
        std::memmove(order + 1, order, static_cast<size_t>(j));
        order[0] = chosen;
        fSelectors[static_cast<size_t>(i)] = chosen;
    }
    for (int t = 0; t < fGroups; ++t) {
        uint8_t lengths[258] = {};
        int length = static_cast<int>(_bits(5));
        for (int s = 0; s < fAlphaSize; ++s) {
            for (;;) {
                // Lengths are coded as changes from the previous symbol's: 0 accepts the current
                // length, 10 adds one, 11 subtracts one. The check sits inside the loop to cover
                // the starting value and every step.
                if (length < 1 || length > 20)
                    data_error();
                if (_bits(1) == 0)
                    break;
                length += _bits(1) == 0 ? 1 : -1;
            }
            lengths[s] = static_cast<uint8_t>(length);
        }
        fTables[static_cast<size_t>(t)].construct(lengths);
    }
}

void decompressor::_read_symbols() {
    uint8_t mtf[256];
    for (int i = 0; i < 256; ++i)
        mtf[i] = static_cast<uint8_t>(i);
    std::memset(fByteCount, 0, sizeof fByteCount);
    int const end_of_block = fInUse + 1;
    int group_left = 0;
    int selector = 0;
    table_decoder const* table = nullptr;
    uint32_t length = 0;
    uint32_t run = 0, weight = 1;
    bool in_run = false;
    // Writes the pending run of the front byte. It waits for the next non-run symbol because a
    // run's length is spread over several symbols.
    auto flush_run = [&] {
        uint8_t const byte = fSeqToUnseq[mtf[0]];
        if (run > fBlockSize - length)
            data_error();
        fByteCount[byte] += run;
        for (uint32_t k = 0; k < run; ++k)
            fTT[length++] = byte;
        run = 0;
        weight = 1;
        in_run = false;
    };
    for (;;) {
        // Each selector's table serves 50 symbols, run and end-of-block symbols included.
        if (group_left == 0) {
            if (selector >= fSelectorCount)
                data_error();
            table = &fTables[fSelectors[static_cast<size_t>(selector++)]];
            group_left = kGroupLength;
        }
        --group_left;
        int const symbol = table->decode(*fBits);
        if (symbol == kRunA || symbol == kRunB) {
            // Run symbols are digits 1 and 2 with weights 1, 2, 4 and so on: kRunA then kRunB
            // gives 1 + 2 * 2 = 5.
            run += symbol == kRunA ? weight : 2 * weight;
            weight <<= 1;
            in_run = true;
            // A run longer than the block is corrupt; stopping here also keeps the weights from overflowing.
            if (run > fBlockSize)
                data_error();
            continue;
        }
        if (in_run)
            flush_run();
        if (symbol == end_of_block)
            break;
        if (symbol > end_of_block)
            data_error();
        // Position 0 is expressed only through runs, so symbol 2 means position 1. The largest
        // index is fInUse - 1, which keeps mtf[0] a valid index into fSeqToUnseq.
        int const index = symbol - 1;
        uint8_t const value = mtf[index];
        std::memmove(mtf + 1, mtf, static_cast<size_t>(index));
        mtf[0] = value;
        if (length >= fBlockSize)
            data_error();
        uint8_t const byte = fSeqToUnseq[value];
        ++fByteCount[byte];
        fTT[length++] = byte;
    }
    fBlockLength = length;
}

void decompressor::_decode_rle() {
    // The inverse transform: each entry links to the next in its upper 24 bits.
    uint32_t start[256];
    uint32_t sum = 0;
    for (int i = 0; i < 256; ++i) {
        // Running totals give the first slot of each byte value in sorted order.
        start[i] = sum;
        sum += fByteCount[i];
    }
    for (uint32_t i = 0; i < fBlockLength; ++i) {
        uint8_t const byte = static_cast<uint8_t>(fTT[i] & 0xFF);
        // The OR relies on _read_symbols having stored bare bytes with the upper bits zero, and it
        // leaves the low byte intact for later turns of the loop. For bytes b, a, a the links
        // become 1, 2, 0; with fOrigPtr 1 the walk visits 2, 0, 1 and yields a, b, a.
        fTT[start[byte]++] |= i << 8;
    }
    uint32_t position = fTT[fOrigPtr] >> 8;
    size_t random_index = 0;
    int random_left = 0;
    auto next = [&]() -> uint8_t {
        uint32_t const entry = fTT[position];
        position = entry >> 8;
        uint8_t byte = static_cast<uint8_t>(entry & 0xFF);
        if (fRandomised) {
            if (random_left == 0) {
                random_left = kRandomDistances[random_index];
                random_index = (random_index + 1) % kRandomDistances.size();
            }
            // A distance of 5 counts down 4, 3, 2, 1, 0, so the fourth byte of the five has its
            // lowest bit flipped. This happens before runs are counted, since the count bytes are
            // affected too.
            if (--random_left == 1)
                byte ^= 1;
        }
        return byte;
    };
    // Four equal bytes are followed by a count of further copies.
    int previous = -1;
    int same = 0;
    for (uint32_t i = 0; i < fBlockLength; ++i) {
        uint8_t const byte = next();
        // The count may be 0 to 255 and is not itself written: four x and a 3 give seven x.
        if (same == 4) {
            for (int k = 0; k < byte; ++k)
                _write(static_cast<uint8_t>(previous));
            same = 0;
            // Forgetting the byte makes the next one start a new run even if it is the same.
            previous = -1;
            continue;
        }
        _write(byte);
        same = byte == previous ? same + 1 : 1;
        previous = byte;
    }
}

void decompressor::_write(uint8_t byte) {
    if (fOutUsed == kOutSize)
        _flush();
    fOut[fOutUsed++] = static_cast<char>(byte);
}

void decompressor::_flush() {
    if (fOutUsed == 0)
        return;
    // _decode_block flushes before it closes the checksum, so no byte of one block is left to be
    // counted in the next.
    fBlockCrc.update(fOut.get(), fOutUsed);
    fSink->write(fOut.get(), fOutUsed);
    fOutUsed = 0;
}

}  // namespace bzip2
