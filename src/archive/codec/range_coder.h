#pragma once

#include <cstdint>

#include "archive/basic/exception.h"

namespace range {

// Whether the coder shifts out (or in) one more byte: while the top byte of low is settled, or the range has shrunk
// below the bottom, in which case it is first cut to what keeps low's top byte.
inline bool must_shift(uint32_t low, uint32_t& range) {
    constexpr uint32_t kTop = 1u << 24, kBottom = 1u << 15;
    if ((low ^ (low + range)) < kTop)
        return true;
    if (range >= kBottom)
        return false;
    range = (0u - low) & (kBottom - 1);
    return true;
}

// The carry-less range coder of PPMd: TOP 2^24, BOTTOM 2^15. `Bytes` is where the encoder puts its bytes.
template <class Bytes>
class encoder {
public:
    explicit encoder(Bytes& out) : fOut(&out) {}

    void begin() {
        fLow = 0;
        fRange = 0xFFFFFFFF;
    }

    void encode(uint32_t low_count, uint32_t high_count, uint32_t scale) {
        uint32_t const r = fRange / scale;
        fLow += low_count * r;
        fRange = (high_count - low_count) * r;
        _normalize();
    }

    void shift_encode(uint32_t low_count, uint32_t high_count, int shift) {
        uint32_t const r = fRange >> shift;
        fLow += low_count * r;
        fRange = (high_count - low_count) * r;
        _normalize();
    }

    // Writes the four bytes of `low`, most significant first.
    void end() {
        for (int i = 0; i < 4; ++i) {
            fOut->put(static_cast<uint8_t>(fLow >> 24));
            fLow <<= 8;
        }
    }

private:
    void _normalize() {
        for (; must_shift(fLow, fRange); fRange <<= 8, fLow <<= 8)
            fOut->put(static_cast<uint8_t>(fLow >> 24));
    }

    Bytes* fOut;
    uint32_t fLow = 0;
    uint32_t fRange = 0xFFFFFFFF;
};

// The decoder; `Bytes::get` gives the next byte, or -1 past the end (all ones are shifted in).
template <class Bytes>
class decoder {
public:
    explicit decoder(Bytes& in) : fIn(&in) {}

    void begin() {
        fLow = 0;
        fRange = 0xFFFFFFFF;
        fCode = 0;
        for (int i = 0; i < 4; ++i)
            fCode = (fCode << 8) | static_cast<uint8_t>(fIn->get());
    }

    uint32_t decode(uint32_t scale) {
        fRange /= scale;
        return (fCode - fLow) / fRange;
    }

    uint32_t decode_shift(int shift) {
        fRange >>= shift;
        return (fCode - fLow) / fRange;
    }

    void update(uint32_t low_count, uint32_t high_count) {
        fLow += low_count * fRange;
        fRange *= high_count - low_count;
        _normalize();
    }

private:
    void _normalize() {
        for (; must_shift(fLow, fRange); fRange <<= 8, fLow <<= 8)
            fCode = (fCode << 8) | static_cast<uint8_t>(fIn->get());
    }

    Bytes* fIn;
    uint32_t fLow = 0;
    uint32_t fCode = 0;
    uint32_t fRange = 0xFFFFFFFF;
};

}  // namespace range
