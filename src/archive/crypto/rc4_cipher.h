#pragma once

#include <cstdint>

#include "archive/nio/cipher.h"

namespace rc4 {

// An RC4 key schedule: the 256-byte permutation and its two indices.
struct scheduled_key {
    uint8_t state[256];
    uint8_t x, y;

    scheduled_key() { initialize(); }
    ~scheduled_key() { erase(); }
    void initialize();
    // Back to the identity, then the key schedule; a length of 0 leaves the schedule untouched.
    void expand(char const* key, size_t length);
    void erase();
};

// RC4; `begin()` without a key restarts the same key stream.
class cipher : public nio::cipher<1> {
public:
    cipher() = default;
    cipher(char const* key, size_t length) { begin(key, length); }

    void begin(char const* key, size_t length) override;
    void begin() { fWorking = fSaved; }
    void end() override;
    void encrypt(char* data, size_t length) override;
    void decrypt(char* data, size_t length) override { encrypt(data, length); }

private:
    scheduled_key fWorking;
    scheduled_key fSaved;
};

}  // namespace rc4
