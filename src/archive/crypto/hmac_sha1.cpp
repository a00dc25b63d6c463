/*
 * Computes an HMAC in two phases told apart by the sign of `fKeyLength`: key pieces are gathered
 * until the first `update` or `end` pads the key and starts the inner hash. `end` then hashes that
 * result under the outer pad. The padding overwrites the key, so another message needs `begin` and
 * `set_key` again.
 */
#include "archive/crypto/hmac_sha1.h"

#include <cstring>

#include "archive/basic/exception.h"

namespace pk {

namespace {

constexpr unsigned char kInnerPad = 0x36;
// Turns a byte padded for the inner hash into its outer form, as k ^ 0x36 ^ 0x6A = k ^ 0x5C.
constexpr unsigned char kInnerToOuter = 0x36 ^ 0x5C;

}  // namespace

hmac_digest::hmac_digest(char const* data, size_t length) {
    update(data, length);
    end();
}

hmac_digest::~hmac_digest() {
    volatile unsigned char* key = fKey;
    for (size_t i = 0; i < sizeof fKey; ++i)
        key[i] = 0;
}

void hmac_digest::begin() {
    std::memset(fKey, 0, sizeof fKey);
    fKeyLength = 0;
    fEnded = false;
    fInner.begin();
}

void hmac_digest::set_key(char const* key, size_t length) {
    if (fKeyLength < 0)
        throw basic::algorithm_exception("HMAC key input attempted in data mode");
    size_t const held = static_cast<size_t>(fKeyLength);
    if (held <= 64 && held + length <= 64) {
        std::memcpy(fKey + held, key, length);
    } else {
        // The key is longer than a block: it will be replaced by its digest.
        if (held <= 64) {
            fInner.begin();
            fInner.update(reinterpret_cast<char const*>(fKey), held);
        }
        fInner.update(key, length);
    }
    fKeyLength = static_cast<long>(held + length);
}

void hmac_digest::_start_data() {
    // A key of exactly 64 bytes is used as it is.
    if (fKeyLength > 64) {
        fInner.end();
        std::memset(fKey, 0, sizeof fKey);
        std::memcpy(fKey, fInner.value(), 20);
    } else {
        std::memset(fKey + fKeyLength, 0, 64 - static_cast<size_t>(fKeyLength));
    }
    for (auto& byte : fKey)
        byte ^= kInnerPad;
    fInner.begin();
    fInner.update(reinterpret_cast<char const*>(fKey), 64);
    fKeyLength = -1;
}

void hmac_digest::update(char const* data, size_t length) {
    if (fKeyLength >= 0)
        _start_data();
    fInner.update(data, length);
}

void hmac_digest::end() {
    if (fEnded)
        return;
    fEnded = true;
    if (fKeyLength >= 0)
        _start_data();
    fInner.end();
    for (auto& byte : fKey)
        byte ^= kInnerToOuter;
    sha::digest outer;
    outer.update(reinterpret_cast<char const*>(fKey), 64);
    outer.update(reinterpret_cast<char const*>(fInner.value()), 20);
    outer.end();
    std::memcpy(fValue, outer.value(), sizeof fValue);
}

}  // namespace pk
