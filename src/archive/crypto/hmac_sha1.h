#pragma once

#include <string_view>

#include "archive/crypto/sha1.h"

namespace pk {

// HMAC over SHA-1, keyed by `set_key` calls before the first data. It authenticates AES items.
class hmac_digest : public nio::digest<20> {
public:
    hmac_digest() = default;
    // Digests the bytes at once under an empty key.
    hmac_digest(char const* data, size_t length);
    explicit hmac_digest(std::string_view text) : hmac_digest(text.data(), text.size()) {}
    ~hmac_digest() override;

    void set_key(char const* key, size_t length) override;
    // Forgets the key: empty key, key mode.
    void begin() override;
    void end() override;
    void update(char const* data, size_t length) override;

private:
    void _start_data();

    sha::digest fInner;
    unsigned char fKey[64]{};
    long fKeyLength = 0;  // -1 once data has started
    bool fEnded = false;  // `end` has stored the value; a second `end` keeps it
};

}  // namespace pk
