#pragma once

#include <cstdint>

#include "archive/nio/input.h"

namespace nio {

/// Pseudo-random bytes from a 48-bit linear congruential generator (multiplier 0x5DEECE66D, increment 11): each step
/// yields bits 16 to 47 of the new state, low byte first. Repeatable from its seed, so only for test mode: salts and
/// encryption headers of real archives come from the system's secure source.
class sudo_input : public input {
public:
    explicit sudo_input(uint64_t seed) : fState((seed ^ kMultiplier) & kMask) {}

protected:
    size_t _read(char* buffer, size_t n) override {
        for (size_t i = 0; i < n; i += 4) {
            fState = (fState * kMultiplier + 11) & kMask;
            uint32_t word = uint32_t(fState >> 16);
            for (size_t k = 0; k < 4 && i + k < n; ++k, word >>= 8)
                buffer[i + k] = char(word & 0xFF);
        }
        fDelivered += n;
        return n;
    }

private:
    static constexpr uint64_t kMultiplier = 0x5DEECE66Dull;
    static constexpr uint64_t kMask = (1ull << 48) - 1;
    uint64_t fState;
};

}  // namespace nio
