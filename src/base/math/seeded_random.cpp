#include "base/math/seeded_random.h"

// An additive lagged Fibonacci generator, x[n] = x[n - 3] + x[n - 31], filled by the Park-Miller generator.
void SeededRandom::Seed(uint32_t seed) {
    constexpr int64_t kFillMultiplier = 16807;
    constexpr int kShortLag = 3;
    constexpr int kWarmUpDraws = 10 * kStateSize;

    int64_t word = static_cast<int32_t>(seed == 0 ? 1 : seed);
    for (uint32_t& state : fState) {
        state = static_cast<uint32_t>(word);
        word = word * kFillMultiplier % kMax;
        if (word < 0)
            word += kMax;
    }
    fFront = kShortLag;
    fRear = 0;
    for (int i = 0; i < kWarmUpDraws; ++i)
        Next();
}
