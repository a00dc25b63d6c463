#pragma once

#include <cstdint>

#include "archive/nio/cipher.h"

namespace pk {

// The traditional zip cipher: three keys that take each plain byte.
class cipher : public nio::cipher<1> {
public:
    cipher() = default;
    cipher(char const* key, size_t length) { begin(key, length); }
    ~cipher() override;

    void begin(char const* key, size_t length) override;
    void encrypt(char* data, size_t length) override;
    void decrypt(char* data, size_t length) override;

    void _update_keys(int byte);
    int _next_byte() const;

private:
    uint32_t fKeys[3]{};
};

}  // namespace pk
