#include "archive/codec/deflate_decompressor.h"

#include <algorithm>
#include <cstring>

#include "archive/basic/exception.h"
#include "archive/codec/deflate_tables.h"

namespace deflate {

namespace {

constexpr int kStored = 0, kFixed = 1, kDynamic = 2;
// Past the end of its source a stream reads zero bytes; a refill holds at most this many of them unconsumed.
constexpr int kMaxUnusedPadding = 8;

// Entries of the literal/length table: bits 0-7 the bits to consume (codeword and extra bits), 8-15 the
// codeword's size, 16-17 the kind, 20-31 the literal or the length's base. Distance entries: the same two sizes
// and the base in the upper half.
constexpr uint32_t kLiteral = 0, kLength = 1u << 16, kEnd = 2u << 16, kKindMask = 3u << 16;
// After a refill this many bits are enough for a distance codeword and its extra bits.
constexpr int kDistanceBits = 15 + 23;

uint32_t literal_entry(int symbol, int size, bool deflate64) {
    uint32_t value = 0, extra = 0, kind = kLength;
    if (symbol < 256) {
        value = static_cast<uint32_t>(symbol);
        kind = kLiteral;
    } else if (symbol == kEndOfBlock) {
        kind = kEnd;
    } else if (deflate64 && symbol == 285) {
        value = 3;
        extra = 16;
    } else if (int const slot = symbol - kFirstLength; slot >= 29) {
        value = 3;  // symbols 286 and 287 have no length of their own
    } else {
        value = 3u + length_slot_start[static_cast<size_t>(slot)];
        extra = length_slot_bits[static_cast<size_t>(slot)];
    }
    auto const k = static_cast<uint32_t>(size);
    return value << 20 | kind | k << 8 | (k + extra);
}

uint64_t distance_entry(int slot, int size) {
    auto const k = static_cast<uint64_t>(size);
    return uint64_t{distance_slot_start[static_cast<size_t>(slot)]} << 32 | k << 8 |
           (k + distance_slot_bits[static_cast<size_t>(slot)]);
}

// Fills a table of 2^bits entries, indexed by the next bits of the stream, from a code's sizes (already checked
// by the decoder that was built from them). Codewords longer than `bits` and unused patterns leave 0.
template <typename Entry, typename Make>
void fill_table(Entry* table, int bits, uint8_t const* sizes, int symbols, Make make) {
    std::fill(table, table + (size_t{1} << bits), Entry{0});
    uint32_t count[16] = {};
    for (int s = 0; s < symbols; ++s)
        ++count[sizes[s]];
    uint32_t next[16] = {};
    uint32_t code = 0;
    for (int k = 1; k < 16; ++k) {
        code = (code + (k == 1 ? 0 : count[k - 1])) << 1;
        next[k] = code;
    }
    for (int s = 0; s < symbols; ++s) {
        int const k = sizes[s];
        if (k == 0)
            continue;
        uint32_t const c = next[k]++;
        if (k > bits)
            continue;
        Entry const entry = make(s, k);
        for (uint32_t j = huffman::reverse_bits(c, k); j < (1u << bits); j += 1u << k)
            table[j] = entry;
    }
}

// Copies `length` bytes from `gap` bytes back; an overlapping copy repeats the pattern. Writes up to 15 bytes
// past the end of the copy.
inline uint8_t* copy_match(uint8_t* out, size_t gap, uint32_t length) {
    uint8_t* const end = out + length;
    uint8_t const* from = out - gap;
    if (gap >= 16) {
        do {
            std::memcpy(out, from, 16);
            out += 16;
            from += 16;
        } while (out < end);
    } else if (gap >= 8) {
        do {
            std::memcpy(out, from, 8);
            out += 8;
            from += 8;
        } while (out < end);
    } else if (gap == 1) {
        uint64_t const run = *from * uint64_t{0x0101010101010101};
        do {
            std::memcpy(out, &run, 8);
            out += 8;
        } while (out < end);
    } else {
        // Any multiple of the gap repeats the same pattern: once the first bytes are written one at a time,
        // words are copied from the smallest multiple that is at least 8 back.
        size_t const wide = gap * ((8 + gap - 1) / gap);
        uint8_t* const stop = std::min(end, out + (wide - gap));
        while (out < stop)
            *out++ = *from++;
        from = out - wide;
        while (out < end) {
            std::memcpy(out, from, 8);
            out += 8;
            from += 8;
        }
    }
    return end;
}

int read_extent(nio::input& source, int extent) {
    if (extent == 0)
        extent = source.read_char();
    if (extent < 10 || extent > 25)
        throw basic::algorithm_exception("bad deflate extent");
    return extent;
}

}  // namespace

struct decompressor::fast_tables {
    uint32_t literals[size_t{1} << kFastLiteralBits];
    uint64_t distances[size_t{1} << kFastDistanceBits];
};

decompressor::decompressor(nio::input& source, nio::output& sink, int extent)
    : nio::transform(source, sink),
      fExtent(read_extent(source, extent)),
      fDeflate64(extent == 16),
      fZip(extent != 0),
      fMaxMatch(fDeflate64 ? 65794 : 258),
      fBits(source),
      fLiterals(std::make_unique<literal_decoder>()),
      fDistances(std::make_unique<distance_decoder>()),
      fSecondary(std::make_unique<secondary_decoder>()),
      fFast(std::make_unique_for_overwrite<fast_tables>()) {
    // Distances of Deflate64 are accepted in every mode, so at least 64 KiB of history stay behind.
    size_t const history = std::max<size_t>(size_t{1} << fExtent, 65536);
    fWindow = std::make_unique<lz::output_window>(sink, history, fMaxMatch + 65536 + (size_t{1} << 18));
}

decompressor::~decompressor() = default;

void decompressor::_run() {
    fBits.begin();
    bool last;
    do {
        last = _begin_block();
        if (fBlockType == kStored)
            _inflate_stored();
        else
            _inflate_data();
    } while (!last);
    if (fBits.past_end())
        throw basic::algorithm_exception("deflate stream is truncated");
    fWindow->flush();
    fBits.end();
}

void decompressor::_check_padding() const {
    if (fBits.padding() > kMaxUnusedPadding)
        throw basic::algorithm_exception("deflate stream is truncated");
}

bool decompressor::_begin_block() {
    fBits.refill(3);
    bool const last = fBits.peek(1) != 0;
    fBlockType = static_cast<int>(fBits.peek(3) >> 1);
    fBits.consume(3);
    _check_padding();
    switch (fBlockType) {
        case kStored: break;
        case kFixed: {
            uint8_t lengths[288];
            std::fill(lengths, lengths + 144, 8);
            std::fill(lengths + 144, lengths + 256, 9);
            std::fill(lengths + 256, lengths + 280, 7);
            std::fill(lengths + 280, lengths + 288, 8);
            fLiterals->construct(lengths);
            uint8_t distances[50] = {};
            std::fill(distances, distances + 32, 5);
            fDistances->construct(distances);
            _build_fast_tables(lengths, distances);
            break;
        }
        case kDynamic: _read_dynamic_tables(); break;
        default: throw basic::algorithm_exception("bad deflate block type");
    }
    return last;
}

void decompressor::_read_dynamic_tables() {
    fBits.refill(14);
    int const hlit = static_cast<int>(fBits.peek(5)) + 257;
    fBits.consume(5);
    int const hdist_bits = fZip ? 5 : 6;
    int const hdist = static_cast<int>(fBits.peek(hdist_bits)) + 1;
    fBits.consume(hdist_bits);
    if (hdist > kDistanceSymbols)
        throw basic::algorithm_exception("deflate distance code is too large");
    fBits.refill(4);
    int const hclen = static_cast<int>(fBits.peek(4)) + 4;
    fBits.consume(4);
    uint8_t secondary[19] = {};
    for (int i = 0; i < hclen; ++i) {
        fBits.refill(3);
        secondary[secondary_map[static_cast<size_t>(i)]] = static_cast<uint8_t>(fBits.peek(3));
        fBits.consume(3);
    }
    fSecondary->construct(secondary);

    uint8_t lengths[288 + 50] = {};
    int const n = hlit + hdist;
    for (int i = 0; i < n;) {
        int const symbol = fSecondary->decode(fBits);
        if (symbol < 16) {
            lengths[i++] = static_cast<uint8_t>(symbol);
            continue;
        }
        int repeat;
        uint8_t value = 0;
        fBits.refill(7);
        if (symbol == 16) {
            if (i == 0)
                throw basic::algorithm_exception("deflate code lengths begin with a repeat");
            value = lengths[i - 1];
            repeat = 3 + static_cast<int>(fBits.peek(2));
            fBits.consume(2);
        } else if (symbol == 17) {
            repeat = 3 + static_cast<int>(fBits.peek(3));
            fBits.consume(3);
        } else {
            repeat = 11 + static_cast<int>(fBits.peek(7));
            fBits.consume(7);
        }
        repeat = std::min(repeat, n - i);
        std::fill(lengths + i, lengths + i + repeat, value);
        i += repeat;
    }
    _check_padding();
    uint8_t literal_sizes[288] = {};
    std::copy(lengths, lengths + hlit, literal_sizes);
    uint8_t distance_sizes[50] = {};
    std::copy(lengths + hlit, lengths + n, distance_sizes);
    fLiterals->construct(literal_sizes);
    fDistances->construct(distance_sizes);
    _build_fast_tables(literal_sizes, distance_sizes);
}

void decompressor::_build_fast_tables(uint8_t const* literal_sizes, uint8_t const* distance_sizes) {
    bool const deflate64 = fDeflate64;
    fill_table(fFast->literals, kFastLiteralBits, literal_sizes, 288,
               [deflate64](int s, int k) { return literal_entry(s, k, deflate64); });
    fill_table(fFast->distances, kFastDistanceBits, distance_sizes, 50, distance_entry);
}

void decompressor::_inflate_stored() {
    fBits.align();
    fBits.refill(32);
    uint32_t const length = fBits.peek(16);
    fBits.consume(16);
    uint32_t const complement = fBits.peek(16);
    fBits.consume(16);
    if (((length + complement) & 0xFFFF) != 0xFFFF)
        throw basic::algorithm_exception("deflate compressed size mismatch");
    _check_padding();
    uint8_t* out = fWindow->reserve(length);
    size_t const got = fBits.read_bytes(reinterpret_cast<char*>(out), length);
    if (got != length)
        throw basic::algorithm_exception("deflate stream is truncated");
    fWindow->advance_to(out + length);
}

bool decompressor::_inflate_fast(uint8_t*& out_ref, uint8_t* const limit) {
    // Runs while the output has room for a literal and a whole match past `out`, and while 16 bytes are unread,
    // which two refills need; so it never meets the end of the source, and every step below has the bits it
    // takes. Returns true at the end of the block.
    using state = bits_type::state;
    state s = fBits.take_state();
    // The decoders' own search for codewords that the tables leave out.
    struct held_bits {
        state& s;
        bool refill(int) const { return true; }
        uint32_t peek(int n) const { return static_cast<uint32_t>(s.peek(n)); }
        void consume(int n) const { s.consume(n); }
        int available() const { return s.count; }
    } const held{s};
    fast_tables const& tables = *fFast;
    uint8_t* out = out_ref;
    uint8_t const* const start = fWindow->data();
    bool ended = false;
    while (out <= limit && s.unread() >= 16) {
        s.refill_fast();
        uint32_t entry = tables.literals[s.peek(kFastLiteralBits)];
        if (entry != 0 && (entry & kKindMask) == kLiteral) {
            s.consume(static_cast<int>(entry & 0xFF));
            *out++ = static_cast<uint8_t>(entry >> 20);
            entry = tables.literals[s.peek(kFastLiteralBits)];
            if (entry != 0 && (entry & kKindMask) == kLiteral) {
                s.consume(static_cast<int>(entry & 0xFF));
                *out++ = static_cast<uint8_t>(entry >> 20);
                continue;
            }
        }
        if (entry == 0) {
            entry = literal_entry(fLiterals->decode(held), 0, fDeflate64);
            if ((entry & kKindMask) == kLiteral) {
                *out++ = static_cast<uint8_t>(entry >> 20);
                continue;
            }
        }
        if ((entry & kKindMask) == kEnd) {
            s.consume(static_cast<int>(entry & 0xFF));
            ended = true;
            break;
        }
        int total = static_cast<int>(entry & 0xFF);
        int size = static_cast<int>((entry >> 8) & 0xFF);
        uint32_t const length = (entry >> 20) + static_cast<uint32_t>(s.peek(total) >> size);
        s.consume(total);
        if (s.count < kDistanceBits)
            s.refill_fast();
        uint64_t code = tables.distances[s.peek(kFastDistanceBits)];
        if (code == 0)
            code = distance_entry(fDistances->decode(held), 0);
        total = static_cast<int>(code & 0xFF);
        size = static_cast<int>((code >> 8) & 0xFF);
        uint64_t const distance = (code >> 32) + (s.peek(total) >> size);
        s.consume(total);
        if (distance >= static_cast<uint64_t>(out - start))
            throw basic::algorithm_exception("deflate distance reaches before the start of the data");
        out = copy_match(out, static_cast<size_t>(distance) + 1, length);
    }
    fBits.put_state(s);
    out_ref = out;
    return ended;
}

void decompressor::_inflate_data() {
    // Before each symbol there is room for a literal and a match of fMaxMatch bytes: the fast loop may write one
    // literal past the limit before the match.
    lz::output_window& window = *fWindow;
    uint8_t* out = window.reserve(fMaxMatch + 1);
    uint8_t* limit = window.limit() - fMaxMatch - 1;
    auto refresh = [&] {
        _check_padding();
        window.advance_to(out);
        out = window.reserve(fMaxMatch + 1);
        limit = window.limit() - fMaxMatch - 1;
    };
    for (;;) {
        if (out > limit)
            refresh();
        if (fBits.take_state().unread() >= 16) {
            if (_inflate_fast(out, limit))
                break;
            if (out > limit)
                continue;
        }
        // One symbol at a time near the end of the bytes at hand, where a refill may read the source.
        int const symbol = fLiterals->decode(fBits);
        uint32_t const entry = literal_entry(symbol, 0, fDeflate64);
        if ((entry & kKindMask) == kLiteral) {
            *out++ = static_cast<uint8_t>(entry >> 20);
            continue;
        }
        if ((entry & kKindMask) == kEnd)
            break;
        int const extra = static_cast<int>(entry & 0xFF);
        fBits.refill(extra);
        uint32_t const length = (entry >> 20) + (extra ? fBits.peek(extra) : 0);
        fBits.consume(extra);
        int const slot = fDistances->decode(fBits);
        int const distance_extra = distance_slot_bits[static_cast<size_t>(slot)];
        uint64_t distance = distance_slot_start[static_cast<size_t>(slot)];
        if (distance_extra != 0) {
            fBits.refill(distance_extra);
            distance += fBits.peek(distance_extra);
            fBits.consume(distance_extra);
        }
        if (distance >= static_cast<uint64_t>(out - window.data()))
            throw basic::algorithm_exception("deflate distance reaches before the start of the data");
        out = copy_match(out, static_cast<size_t>(distance) + 1, length);
        _check_padding();
    }
    window.advance_to(out);
    _check_padding();
}

}  // namespace deflate
