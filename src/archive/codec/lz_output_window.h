#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "archive/nio/input.h"
#include "archive/nio/output.h"

namespace lz {

// The output of an LZ decoder: keeps `window` bytes behind the write position for copies and passes the bytes
// to the sink only when a write would not fit, so the sink sees large writes.
class output_window {
public:
    output_window(nio::output& sink, size_t window, size_t slack)
        : fSink(&sink),
          fWindow(window),
          fSize(window + slack),
          fBuffer(std::make_unique_for_overwrite<uint8_t[]>(fSize + 16)) {}  // for copies of 16 bytes a step

    // Starts with `n` zero bytes of history that are never passed on: copies from before the data read zeros.
    void prefill_zeros(size_t n) {
        std::memset(fBuffer.get(), 0, n);
        fPosition = fWritten = n;
        fDropped = 0;
    }

    // Bytes behind the write position that a copy may reach.
    size_t history() const { return fPosition; }

    void add_char(uint8_t byte) {
        if (fPosition == fSize)
            _compact(1);
        fBuffer[fPosition++] = byte;
    }

    // Copies n bytes from distance + 1 back, byte by byte, so an overlapping copy repeats the pattern.
    // The caller has checked that distance < history() and n <= slack.
    void copy(size_t distance, size_t n) {
        if (fPosition + n > fSize)
            _compact(n);
        uint8_t* out = fBuffer.get() + fPosition;
        uint8_t const* from = out - distance - 1;
        fPosition += n;
        if (distance + 1 >= 8) {
            // Far enough apart for word-sized steps; may write up to 7 bytes past the end of the copy.
            uint8_t* const end = out + n;
            while (out < end) {
                std::memcpy(out, from, 8);
                out += 8;
                from += 8;
            }
        } else {
            while (n-- != 0)
                *out++ = *from++;
        }
    }

    void write(uint8_t const* bytes, size_t n) {
        while (n != 0) {
            if (fPosition == fSize)
                _compact(1);
            size_t const taken = std::min(n, fSize - fPosition);
            std::memcpy(fBuffer.get() + fPosition, bytes, taken);
            fPosition += taken;
            bytes += taken;
            n -= taken;
        }
    }

    // Direct access for a decoder's inner loop: room for n bytes at the returned pointer.
    uint8_t* reserve(size_t n) {
        if (fPosition + n > fSize)
            _compact(n);
        return fBuffer.get() + fPosition;
    }
    void advance_to(uint8_t* end) { fPosition = static_cast<size_t>(end - fBuffer.get()); }
    uint8_t* limit() { return fBuffer.get() + fSize; }
    uint8_t* data() { return fBuffer.get(); }

    // Passes the unwritten bytes on.
    void flush() {
        if (fPosition > fWritten)
            fSink->write(reinterpret_cast<char const*>(fBuffer.get() + fWritten), fPosition - fWritten);
        fWritten = fPosition;
    }

    // Bytes written so far, the prefilled zeros included.
    uint64_t total() const { return fDropped + fPosition; }

private:
    void _compact(size_t n) {
        flush();
        if (fPosition > fWindow) {
            size_t const drop = fPosition - fWindow;
            std::memmove(fBuffer.get(), fBuffer.get() + drop, fWindow);
            fPosition -= drop;
            fWritten -= drop;
            fDropped += drop;
        }
        (void)n;
    }

    nio::output* fSink;
    size_t fWindow;
    size_t fSize;
    std::unique_ptr<uint8_t[]> fBuffer;
    size_t fPosition = 0;
    size_t fWritten = 0;
    uint64_t fDropped = 0;
};

}  // namespace lz
