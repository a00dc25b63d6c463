#pragma once

#include <array>
#include <cstdint>

#include "archive/nio/cipher.h"

namespace rijndael {

// The AES tables, computed from the field arithmetic (the AES polynomial, inverses and the affine transform).
struct tables {
    std::array<uint8_t, 256> sbox;
    std::array<uint8_t, 256> inverse_sbox;
    std::array<std::array<uint32_t, 256>, 4> encrypt;  // one look-up and XOR per byte column and round
    std::array<std::array<uint32_t, 256>, 4> decrypt;
    std::array<uint8_t, 256> log;      // log[x] = n with 3^n = x, for x > 0
    std::array<uint8_t, 255> antilog;  // antilog[n] = 3^n
};

// Built at compile time, so two ciphers started on two threads at once need no guard.
tables const& generate_tables();

// AES with a 128-bit block and a key of 128, 192 or 256 bits.
class cipher : public nio::cipher<16> {
public:
    cipher() = default;
    cipher(char const* key, size_t length) { begin(key, length); }
    ~cipher() override;

    // Takes the key's length in whole words; 4, 6 or 8 words are accepted.
    void begin(char const* key, size_t length) override;
    // Electronic-codebook over whole blocks.
    void encrypt(char* data, size_t length) override;
    void decrypt(char* data, size_t length) override;
    void encrypt(char* block);
    void decrypt(char* block);

    // The sum in GF(2^8) of the four byte-wise products of two words, lowest byte first: one row of a column mix.
    static uint32_t product(uint32_t x, uint32_t y);

private:
    int fRounds = 0;
    uint32_t fEncryptKeys[60]{};
    uint32_t fDecryptKeys[60]{};
};

}  // namespace rijndael
