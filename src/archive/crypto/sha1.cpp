#include "archive/crypto/sha1.h"

#include <cstring>

namespace sha {

namespace {

uint32_t rotate(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

}  // namespace

digest::digest(char const* data, size_t length) {
    begin();
    update(data, length);
    end();
}

digest::~digest() {
    _wipe();
}

void digest::begin() {
    std::memcpy(fState, kInitial, sizeof fState);
    fBits = 0;
    fEnded = false;
}

void digest::update(char const* data, size_t length) {
    auto const* bytes = reinterpret_cast<unsigned char const*>(data);
    size_t used = static_cast<size_t>(fBits / 8 % 64);
    fBits += static_cast<uint64_t>(length) * 8;
    if (used != 0) {
        size_t const taken = length < 64 - used ? length : 64 - used;
        std::memcpy(fBlock + used, bytes, taken);
        bytes += taken;
        length -= taken;
        if (used + taken < 64)
            return;
        _block(fBlock);
    }
    for (; length >= 64; bytes += 64, length -= 64)
        _block(bytes);
    std::memcpy(fBlock, bytes, length);
}

void digest::end() {
    if (fEnded)
        return;
    fEnded = true;
    uint64_t const bits = fBits;
    size_t used = static_cast<size_t>(bits / 8 % 64);
    fBlock[used++] = 0x80;
    if (used > 56) {
        std::memset(fBlock + used, 0, 64 - used);
        _block(fBlock);
        used = 0;
    }
    std::memset(fBlock + used, 0, 56 - used);
    for (int i = 0; i < 8; ++i)
        fBlock[56 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    _block(fBlock);
    for (size_t i = 0; i < 20; ++i)
        fValue[i] = static_cast<unsigned char>(fState[i / 4] >> (24 - 8 * (i % 4)));
    _wipe();
}

void digest::compress(uint32_t state[5], unsigned char const* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 | uint32_t{block[4 * i + 2]} << 8 |
               block[4 * i + 3];
    for (int i = 16; i < 80; ++i)
        w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t const t = rotate(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotate(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void digest::_wipe() {
    volatile unsigned char* block = fBlock;
    for (size_t i = 0; i < sizeof fBlock; ++i)
        block[i] = 0;
    volatile uint32_t* state = fState;
    for (int i = 0; i < 5; ++i)
        state[i] = 0;
}

}  // namespace sha
