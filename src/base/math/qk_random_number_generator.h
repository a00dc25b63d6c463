#pragma once

#include <cstdint>
#include <memory>

/// A private, repeatable source of random numbers: the 32-bit Mersenne Twister. A copy continues the same sequence.
class QK_RandomNumberGenerator {
public:
    /// Seeded from the processor time used so far.
    QK_RandomNumberGenerator();
    explicit QK_RandomNumberGenerator(unsigned int seed);
    QK_RandomNumberGenerator(const QK_RandomNumberGenerator& other);
    QK_RandomNumberGenerator& operator=(const QK_RandomNumberGenerator& other);
    ~QK_RandomNumberGenerator();

    /// Takes effect at the next number drawn, so that seeding for work that draws none costs nothing.
    void Seed(unsigned int seed);

    uint32_t genrand_int32();
    /// 0 to 2^31 - 1.
    int Random() { return static_cast<int>(genrand_int32() >> 1); }
    /// 0 to 1, both included.
    float FRandom() { return static_cast<float>(genrand_int32()) * 0x1p-32f; }
    /// -1 to 1, both included.
    float FRandomSgn() { return 2 * FRandom() - 1; }

private:
    struct Engine;  // Keeps <random> out of this header.
    std::unique_ptr<Engine> fEngine;
    unsigned int fPendingSeed = 0;
    bool fSeedPending = false;
};
