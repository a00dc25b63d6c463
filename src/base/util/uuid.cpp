#include "base/util/uuid.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <ctime>
#include <random>

namespace {

std::mt19937_64 SeededGenerator() {
    std::random_device entropy;
    std::array<unsigned, 8> seed{};
    for (unsigned& word : seed)
        word = entropy();
    std::seed_seq sequence(seed.begin(), seed.end());
    return std::mt19937_64(sequence);
}

/// A generator of this thread's, seeded with 256 bits from the system, once and again in a child process, which would
/// otherwise repeat its parent's identifiers. Reading the system's entropy costs tens of microseconds a word on some
/// machines, and every layer and shape that a document loads asks for an identifier.
std::mt19937_64& ThreadGenerator() {
    thread_local std::mt19937_64 generator = SeededGenerator();
    thread_local pid_t owner = getpid();
    if (const pid_t process = getpid(); process != owner) {
        generator = SeededGenerator();
        owner = process;
    }
    return generator;
}

}  // namespace

QK_String generateUUID() {
    constexpr unsigned kVersion = 0x4000;  // Random.
    constexpr unsigned kVariant = 0x8000;

    std::mt19937_64& generator = ThreadGenerator();
    const unsigned long long high = generator();
    const unsigned long long low = generator();
    const auto bits = [](unsigned long long word, int shift, int count) {
        return unsigned(word >> shift) & ((1u << count) - 1u);
    };
    return QK_String::StringWithFormat("%08X-%04X-%04X-%04X-%04X%08X", unsigned(high >> 32), bits(high, 16, 16),
                                       kVersion | bits(high, 0, 12), kVariant | bits(low, 48, 14), bits(low, 32, 16),
                                       unsigned(low));
}

QK_String generateShortUUID() {
    static std::atomic<int> counter = 0;
    return QK_String::StringWithFormat("%lu_%d", static_cast<unsigned long>(std::time(nullptr)), counter++);
}
