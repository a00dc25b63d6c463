#include "base/util/uuid.h"

#include <atomic>
#include <ctime>
#include <random>

QK_String generateUUID() {
    constexpr unsigned kVersion = 0x4000;  // Random.
    constexpr unsigned kVariant = 0x8000;

    // Opening the device costs far more than reading it, and every shape of a document asks for an identifier.
    thread_local std::random_device entropy;
    const auto bits = [](int count) { return entropy() >> (32 - count); };
    return QK_String::StringWithFormat("%08X-%04X-%04X-%04X-%04X%08X", bits(32), bits(16), kVersion | bits(12),
                                       kVariant | bits(14), bits(16), bits(32));
}

QK_String generateShortUUID() {
    static std::atomic<int> counter = 0;
    return QK_String::StringWithFormat("%lu_%d", static_cast<unsigned long>(std::time(nullptr)), counter++);
}
