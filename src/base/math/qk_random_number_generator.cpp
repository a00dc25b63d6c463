/*
 * Draws numbers from a Mersenne Twister engine that each object owns, loading a new seed only when
 * the next number is drawn.
 */
#include "base/math/qk_random_number_generator.h"

#include <ctime>
#include <random>

// A real type, since the header could not forward-declare the alias std::mt19937 as a struct.
struct QK_RandomNumberGenerator::Engine : std::mt19937 {
    using std::mt19937::mt19937;
};

QK_RandomNumberGenerator::QK_RandomNumberGenerator()
    : QK_RandomNumberGenerator(static_cast<unsigned int>(std::clock())) {}

QK_RandomNumberGenerator::QK_RandomNumberGenerator(unsigned int seed) : fEngine(std::make_unique<Engine>(seed)) {}

// The pending seed is copied too; without it the copy would carry on the old sequence.
QK_RandomNumberGenerator::QK_RandomNumberGenerator(const QK_RandomNumberGenerator& other)
    : fEngine(std::make_unique<Engine>(*other.fEngine)),
      fPendingSeed(other.fPendingSeed),
      fSeedPending(other.fSeedPending) {}

QK_RandomNumberGenerator& QK_RandomNumberGenerator::operator=(const QK_RandomNumberGenerator& other) {
    *fEngine = *other.fEngine;
    fPendingSeed = other.fPendingSeed;
    fSeedPending = other.fSeedPending;
    return *this;
}

QK_RandomNumberGenerator::~QK_RandomNumberGenerator() = default;

void QK_RandomNumberGenerator::Seed(unsigned int seed) {
    // A second call before the next draw simply replaces the first.
    fPendingSeed = seed;
    fSeedPending = true;
}

uint32_t QK_RandomNumberGenerator::genrand_int32() {
    if (fSeedPending) {
        fEngine->seed(fPendingSeed);
        fSeedPending = false;
    }
    // The engine's result type may be wider than 32 bits, though its values are not.
    return static_cast<uint32_t>((*fEngine)());
}
