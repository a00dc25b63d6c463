#include "base/util/uuid.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <random>
#include <string_view>

namespace {

/// Raised in a child process after a fork, so that it does not hand out what its parent drew.
std::atomic<unsigned> gForks = 0;

/// 128 bits from the system's generator. Every shape and layer of a document that is read asks for an identifier, so
/// each thread draws for several at once, in one call: the default device reads the processor's seed instruction a word
/// at a time, 25 to 65 µs a word on a busy virtual machine, which held up workers reading their copies of a document.
std::array<uint32_t, 4> RandomWords() {
    constexpr int kDrawn = 16;  // 256 bytes, the most that one call gives.
    static const bool kForksCounted =
        pthread_atfork(nullptr, nullptr, [] { gForks.fetch_add(1, std::memory_order_relaxed); }) == 0;
    thread_local std::array<std::array<uint32_t, 4>, kDrawn> drawn{};
    thread_local int used = kDrawn;
    thread_local unsigned drawnAfterForks = 0;

    const unsigned forks = gForks.load(std::memory_order_relaxed);
    if (used == kDrawn || !kForksCounted || drawnAfterForks != forks) {
        if (getentropy(drawn.data(), sizeof drawn) != 0) {
            thread_local std::random_device device;
            for (auto& words : drawn) {
                for (uint32_t& word : words)
                    word = device();
            }
        }
        used = 0;
        drawnAfterForks = forks;
    }
    return drawn[used++];
}

/// Writes the low `digits` hexadecimal digits of `value`, upper case, and returns the end.
char* WriteHex(char* at, uint32_t value, int digits) {
    for (int digit = digits - 1; digit >= 0; --digit)
        *at++ = "0123456789ABCDEF"[(value >> (4 * digit)) & 0xF];
    return at;
}

}  // namespace

QK_String generateUUID() {
    constexpr unsigned kVersion = 0x4000;  // Random.
    constexpr unsigned kVariant = 0x8000;

    const std::array<uint32_t, 4> words = RandomWords();
    const auto bits = [](uint32_t word, int count) { return word & ((uint32_t{1} << count) - 1); };
    char text[36];  // As "%08X-%04X-%04X-%04X-%04X%08X".
    char* at = WriteHex(text, words[0], 8);
    *at++ = '-';
    at = WriteHex(at, words[1] >> 16, 4);
    *at++ = '-';
    at = WriteHex(at, kVersion | bits(words[2], 12), 4);
    *at++ = '-';
    at = WriteHex(at, kVariant | bits(words[2] >> 16, 14), 4);
    *at++ = '-';
    at = WriteHex(at, bits(words[1], 16), 4);
    WriteHex(at, words[3], 8);
    return QK_String(std::string_view(text, sizeof text));
}

QK_String generateShortUUID() {
    static std::atomic<int> counter = 0;
    return QK_String::StringWithFormat("%lu_%d", static_cast<unsigned long>(std::time(nullptr)), counter++);
}
