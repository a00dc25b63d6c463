#pragma once

#include <cstdint>

/// The sequence of the C library's `srandom` and `random`, in an object.
///
/// Anything that affects a rendered frame draws from one of these: the process-wide generator would make the picture
/// depend on what other threads are doing.
class SeededRandom {
public:
    static constexpr int kMax = 0x7FFFFFFF;

    explicit SeededRandom(uint32_t seed = 1) { Seed(seed); }

    void Seed(uint32_t seed);

    /// 0 to kMax.
    int Next() {
        const uint32_t sum = fState[fFront] += fState[fRear];
        fFront = fFront + 1 == kStateSize ? 0 : fFront + 1;
        fRear = fRear + 1 == kStateSize ? 0 : fRear + 1;
        return static_cast<int>(sum >> 1);
    }
    /// Next() / 2^31: from 0 to 1, which rounding can just reach.
    float NextUnit() { return static_cast<float>(Next()) * 0x1p-31f; }
    /// From -1 to 1.
    float NextSigned() { return NextUnit() * 2 - 1; }

private:
    static constexpr int kStateSize = 31;

    uint32_t fState[kStateSize];
    int fFront;
    int fRear;
};
