#include "base/util/uuid.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <random>

namespace {

/// 128 bits from the system's generator, in one call. Every shape of a document asks for an identifier, and the
/// default device reads the processor's seed instruction a word at a time: 25 to 65 µs a word on a busy virtual
/// machine, and slower the more threads ask at once, which held up workers reading their copies of a document.
std::array<uint32_t, 4> RandomWords() {
    std::array<uint32_t, 4> words{};
    if (getentropy(words.data(), sizeof words) != 0) {
        thread_local std::random_device device;
        for (uint32_t& word : words)
            word = device();
    }
    return words;
}

}  // namespace

QK_String generateUUID() {
    constexpr unsigned kVersion = 0x4000;  // Random.
    constexpr unsigned kVariant = 0x8000;

    const std::array<uint32_t, 4> words = RandomWords();
    const auto bits = [](uint32_t word, int count) { return word & ((uint32_t{1} << count) - 1); };
    return QK_String::StringWithFormat("%08X-%04X-%04X-%04X-%04X%08X", words[0], words[1] >> 16,
                                       kVersion | bits(words[2], 12), kVariant | bits(words[2] >> 16, 14),
                                       bits(words[1], 16), words[3]);
}

QK_String generateShortUUID() {
    static std::atomic<int> counter = 0;
    return QK_String::StringWithFormat("%lu_%d", static_cast<unsigned long>(std::time(nullptr)), counter++);
}
