/*
 * Runs RC4 over data in place, with a permutation of 256 bytes that each output byte shuffles
 * further. `begin` with a key builds the schedule and saves a copy, from which the keyless `begin`
 * restarts. Decryption is the same XOR as encryption.
 */
#include "archive/crypto/rc4_cipher.h"

#include <utility>

namespace rc4 {

void scheduled_key::initialize() {
    for (int i = 0; i < 256; ++i)
        state[i] = static_cast<uint8_t>(i);
    x = y = 0;
}

void scheduled_key::expand(char const* key, size_t length) {
    if (length == 0)
        return;
    initialize();
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        // The cast wraps j modulo 256, so it stays a valid index; a short key repeats.
        j = static_cast<uint8_t>(j + state[i] + static_cast<uint8_t>(key[static_cast<size_t>(i) % length]));
        std::swap(state[i], state[j]);
    }
}

void scheduled_key::erase() {
    // Volatile, so that the clearing before destruction is not dropped as dead writes.
    volatile uint8_t* s = state;
    for (int i = 0; i < 256; ++i)
        s[i] = 0;
    x = y = 0;
}

void cipher::begin(char const* key, size_t length) {
    fWorking.expand(key, length);
    fSaved = fWorking;
}

void cipher::end() {
    fWorking.initialize();
    fSaved.initialize();
}

void cipher::encrypt(char* data, size_t length) {
    uint8_t x = fWorking.x, y = fWorking.y;
    uint8_t* s = fWorking.state;
    for (size_t i = 0; i < length; ++i) {
        x = static_cast<uint8_t>(x + 1);
        y = static_cast<uint8_t>(y + s[x]);
        std::swap(s[x], s[y]);
        data[i] = static_cast<char>(data[i] ^ s[static_cast<uint8_t>(s[x] + s[y])]);
    }
    // Stored back so that the next call continues the key stream where this one stopped.
    fWorking.x = x;
    fWorking.y = y;
}

}  // namespace rc4
