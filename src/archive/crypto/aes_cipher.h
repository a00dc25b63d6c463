#pragma once

#include "archive/crypto/rijndael.h"

namespace pk {

// The counter mode of zip AES encryption: a little-endian counter from 1, carried through its first 8 bytes.
// Encrypting and decrypting are the same key-stream XOR.
class aes_cipher : public nio::cipher<16> {
public:
    aes_cipher() = default;
    aes_cipher(char const* key, size_t length) { begin(key, length); }
    ~aes_cipher() override;

    void begin(char const* key, size_t length) override;
    void encrypt(char* data, size_t length) override;
    void decrypt(char* data, size_t length) override { encrypt(data, length); }

private:
    rijndael::cipher fBlockCipher;
    unsigned char fCounter[16]{};
    unsigned char fStream[16]{};
    size_t fUsed = 16;  // key-stream bytes already used; 16 = used up
};

}  // namespace pk
