#include "archive/codec/deflate_decompressor.h"

#include <algorithm>

#include "archive/basic/exception.h"
#include "archive/codec/deflate_tables.h"

namespace deflate {

namespace {

constexpr int kStored = 0, kFixed = 1, kDynamic = 2;
// Past the end of its source a stream reads zero bytes; a refill holds at most this many of them unconsumed.
constexpr int kMaxUnusedPadding = 8;

int read_extent(nio::input& source, int extent) {
    if (extent == 0)
        extent = source.read_char();
    if (extent < 10 || extent > 25)
        throw basic::algorithm_exception("bad deflate extent");
    return extent;
}

}  // namespace

decompressor::decompressor(nio::input& source, nio::output& sink, int extent)
    : nio::transform(source, sink),
      fExtent(read_extent(source, extent)),
      fDeflate64(extent == 16),
      fZip(extent != 0),
      fMaxMatch(fDeflate64 ? 65794 : 258),
      fBits(source),
      fLiterals(std::make_unique<literal_decoder>()),
      fDistances(std::make_unique<distance_decoder>()),
      fSecondary(std::make_unique<secondary_decoder>()) {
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

void decompressor::_inflate_data() {
    // One symbol writes at most fMaxMatch bytes; room for that is made before each symbol.
    lz::output_window& window = *fWindow;
    uint8_t* out = window.reserve(fMaxMatch);
    uint8_t* limit = window.limit() - fMaxMatch;
    auto refresh = [&] {
        _check_padding();
        window.advance_to(out);
        out = window.reserve(fMaxMatch);
        limit = window.limit() - fMaxMatch;
    };
    for (;;) {
        if (out > limit)
            refresh();
        int const symbol = fLiterals->decode(fBits);
        if (symbol < 256) {
            *out++ = static_cast<uint8_t>(symbol);
            continue;
        }
        if (symbol == kEndOfBlock)
            break;
        uint32_t length;
        if (fDeflate64 && symbol == 285) {
            fBits.refill(16);
            length = 3 + fBits.peek(16);
            fBits.consume(16);
        } else {
            int const slot = symbol - kFirstLength;
            if (slot >= 29) {
                length = 3;  // symbols 286 and 287 have no length of their own
            } else {
                int const extra = length_slot_bits[static_cast<size_t>(slot)];
                fBits.refill(extra);
                length = 3 + length_slot_start[static_cast<size_t>(slot)] + (extra ? fBits.peek(extra) : 0);
                fBits.consume(extra);
            }
        }
        int const slot = fDistances->decode(fBits);
        int const extra = distance_slot_bits[static_cast<size_t>(slot)];
        uint64_t distance = distance_slot_start[static_cast<size_t>(slot)];
        if (extra != 0) {
            fBits.refill(extra);
            distance += fBits.peek(extra);
            fBits.consume(extra);
        }
        size_t const history = static_cast<size_t>(out - window.data());
        if (distance >= history)
            throw basic::algorithm_exception("deflate distance reaches before the start of the data");
        uint8_t const* from = out - distance - 1;
        if (distance >= 7) {
            uint8_t* const end = out + length;
            while (out < end) {
                std::memcpy(out, from, 8);
                out += 8;
                from += 8;
            }
            out = end;
        } else {
            for (uint32_t i = 0; i < length; ++i)
                *out++ = *from++;
        }
        _check_padding();
    }
    window.advance_to(out);
    _check_padding();
}

}  // namespace deflate
