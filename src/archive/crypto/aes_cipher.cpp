/*
 * XORs data with a key stream made 16 bytes at a time from an encrypted counter; the position
 * carries over between calls, so data may be split anywhere.
 */
#include "archive/crypto/aes_cipher.h"

#include <cstring>

namespace pk {

aes_cipher::~aes_cipher() {
    // Volatile keeps the compiler from dropping the wipe.
    volatile unsigned char* stream = fStream;
    for (size_t i = 0; i < sizeof fStream; ++i)
        stream[i] = 0;
}

void aes_cipher::begin(char const* key, size_t length) {
    fBlockCipher.begin(key, length);
    std::memset(fCounter, 0, sizeof fCounter);
    fUsed = sizeof fStream;
}

void aes_cipher::encrypt(char* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (fUsed == sizeof fStream) {
            // Carries only while bytes wrap: FF 00 becomes 00 01.
            for (size_t j = 0; j < 8 && ++fCounter[j] == 0; ++j) {
            }
            std::memcpy(fStream, fCounter, sizeof fStream);
            fBlockCipher.encrypt(reinterpret_cast<char*>(fStream));
            fUsed = 0;
        }
        data[i] = static_cast<char>(data[i] ^ fStream[fUsed++]);
    }
}

}  // namespace pk
