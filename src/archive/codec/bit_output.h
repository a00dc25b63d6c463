#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "archive/nio/input.h"
#include "archive/nio/output.h"

namespace nio {

// Bits into a byte sink, least significant bit first, through a buffer of its own.
template <bool LsbFirst>
class bit_output;

template <>
class bit_output<true> {
public:
    static constexpr size_t kBufferSize = 16384;

    explicit bit_output(output& sink)
        : fSink(&sink), fBuffer(std::make_unique_for_overwrite<char[]>(kBufferSize + 16)) {}

    void begin() {
        fBits = 0;
        fCount = 0;
        fUsed = 0;
    }

    // The low n bits of the value (n <= 32).
    void write_bits(uint64_t value, int n) {
        if (fCount + n > 64)
            _drain();
        fBits |= (value & ((uint64_t{1} << n) - 1)) << fCount;
        fCount += n;
    }

    void write_bit(int bit) { write_bits(static_cast<unsigned>(bit) & 1, 1); }

    // Writes out every byte that holds a bit, the last padded with zero bits.
    void align() {
        _drain();
        if (fCount > 0) {
            _put(static_cast<char>(fBits));
            fBits = 0;
            fCount = 0;
        }
    }

    // Whole bytes straight to the output; the bits must be aligned.
    void write_bytes(char const* bytes, size_t n) {
        if (fUsed + n > kBufferSize) {
            _flush_buffer();
            if (n > kBufferSize) {
                fSink->write(bytes, n);
                return;
            }
        }
        std::memcpy(fBuffer.get() + fUsed, bytes, n);
        fUsed += n;
    }

    // Aligns and passes every byte on to the sink.
    void flush() {
        align();
        _flush_buffer();
    }

private:
    void _drain() {
        if (fUsed + 8 > kBufferSize)
            _flush_buffer();
        uint64_t const word = fBits;
        std::memcpy(fBuffer.get() + fUsed, &word, 8);  // little-endian machines
        int const bytes = fCount / 8;
        fUsed += static_cast<size_t>(bytes);
        fBits = bytes == 8 ? 0 : fBits >> (8 * bytes);
        fCount -= 8 * bytes;
    }

    void _put(char byte) {
        if (fUsed == kBufferSize)
            _flush_buffer();
        fBuffer[fUsed++] = byte;
    }

    void _flush_buffer() {
        if (fUsed != 0)
            fSink->write(fBuffer.get(), fUsed);
        fUsed = 0;
    }

    output* fSink;
    std::unique_ptr<char[]> fBuffer;
    size_t fUsed = 0;
    uint64_t fBits = 0;
    int fCount = 0;
};

}  // namespace nio
