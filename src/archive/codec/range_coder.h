#pragma once

#include <cstdint>

#include "archive/basic/exception.h"

namespace range {

// The carry-less range coder of PPMd: TOP 2^24, BOTTOM 2^15. `Bytes` is where the encoder puts its bytes.
template <class Bytes>
class encoder {
public:
    static constexpr uint32_t kTop = 1u << 24, kBottom = 1u << 15;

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
        for (;;) {
            if ((fLow ^ (fLow + fRange)) >= kTop) {
                if (fRange >= kBottom)
                    break;
                fRange = (0u - fLow) & (kBottom - 1);
            }
            fOut->put(static_cast<uint8_t>(fLow >> 24));
            fRange <<= 8;
            fLow <<= 8;
        }
    }

    Bytes* fOut;
    uint32_t fLow = 0;
    uint32_t fRange = 0xFFFFFFFF;
};

// The decoder; `Bytes::get` gives the next byte, or -1 past the end (all ones are shifted in).
template <class Bytes>
class decoder {
public:
    static constexpr uint32_t kTop = 1u << 24, kBottom = 1u << 15;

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
        for (;;) {
            if ((fLow ^ (fLow + fRange)) >= kTop) {
                if (fRange >= kBottom)
                    break;
                fRange = (0u - fLow) & (kBottom - 1);
            }
            fCode = (fCode << 8) | static_cast<uint8_t>(fIn->get());
            fRange <<= 8;
            fLow <<= 8;
        }
    }

    Bytes* fIn;
    uint32_t fLow = 0;
    uint32_t fCode = 0;
    uint32_t fRange = 0xFFFFFFFF;
};

}  // namespace range
