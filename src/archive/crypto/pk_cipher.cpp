/*
 * Encrypts and decrypts bytes in place with a stream cipher whose whole state is three 32-bit
 * keys. `begin` resets the keys and feeds them the passphrase. After that each data byte is XORed
 * with a byte drawn from the third key, and the plain byte then advances all three keys, so data
 * must be handled in order from a fresh `begin`.
 */
#include "archive/crypto/pk_cipher.h"

#include "archive/crc/digest.h"

namespace pk {

namespace {

uint32_t crc_step(uint32_t crc, int byte) {
    return (crc >> 8) ^ crc::crc32::table[(crc ^ static_cast<uint32_t>(byte)) & 0xFF];
}

}  // namespace

cipher::~cipher() {
    volatile uint32_t* keys = fKeys;
    for (int i = 0; i < 3; ++i)
        keys[i] = 0;
}

void cipher::begin(char const* key, size_t length) {
    fKeys[0] = 0x12345678;
    fKeys[1] = 0x23456789;
    fKeys[2] = 0x34567890;
    for (size_t i = 0; i < length; ++i)
        _update_keys(static_cast<unsigned char>(key[i]));
}

void cipher::_update_keys(int byte) {
    fKeys[0] = crc_step(fKeys[0], byte);
    fKeys[1] = (fKeys[1] + (fKeys[0] & 0xFF)) * 134775813u + 1;
    fKeys[2] = crc_step(fKeys[2], static_cast<int>(fKeys[1] >> 24));
}

// With the third key at 0x34567890, temp is 0x7892 and the byte returned is 0xAB.
int cipher::_next_byte() const {
    uint32_t const temp = (fKeys[2] | 2) & 0xFFFF;
    return static_cast<int>(((temp * (temp ^ 1)) >> 8) & 0xFF);
}

void cipher::encrypt(char* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        int const plain = static_cast<unsigned char>(data[i]);
        data[i] = static_cast<char>(plain ^ _next_byte());
        // Both directions feed in the plain byte, never the encrypted one, which keeps their keys
        // in step.
        _update_keys(plain);
    }
}

void cipher::decrypt(char* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        int const plain = static_cast<unsigned char>(data[i]) ^ _next_byte();
        data[i] = static_cast<char>(plain);
        _update_keys(plain);
    }
}

}  // namespace pk
