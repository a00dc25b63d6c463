/*
 * Computes SHA-1 over a message that may arrive in pieces of any size. `update` compresses full
 * blocks as they come and keeps the remainder in a buffer; `end` pads that remainder, stores the
 * value and wipes the working state. The static compression functions work on a caller's own
 * chaining value and share the same 80 rounds, differing only in how they read a block's words.
 */
#include "archive/crypto/sha1.h"

#include <bit>
#include <cstring>
#include <utility>

#include "archive/basic/sanitizer.h"

namespace sha {

namespace {

uint32_t rotate(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

// Round I of the compression, whose message word I comes from `word(I)` in the first 16 rounds. The schedule is kept
// as its last 16 words and every index is known when compiling, so that the schedule and the working variables live
// in registers: in memory, each access of theirs was checked in the sanitizer builds, which made SHA-1 the slowest
// part of reading an encrypted archive there.
template <int I, class Word>
[[gnu::always_inline]] ARCHIVE_UNCHECKED_ADDRESSING inline void round(Word const& word, uint32_t (&w)[16], uint32_t& a,
                                                                      uint32_t& b, uint32_t& c, uint32_t& d,
                                                                      uint32_t& e) {
    if constexpr (I < 16)
        w[I] = word(I);
    else
        w[I % 16] = rotate(w[(I - 3) % 16] ^ w[(I - 8) % 16] ^ w[(I - 14) % 16] ^ w[I % 16], 1);
    uint32_t f, k;
    if constexpr (I < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
    } else if constexpr (I < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
    } else if constexpr (I < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
    } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
    }
    uint32_t const t = rotate(a, 5) + f + e + k + w[I % 16];
    e = d;
    d = c;
    c = rotate(b, 30);
    b = a;
    a = t;
}

template <class Word, int... I>
[[gnu::always_inline]] ARCHIVE_UNCHECKED_ADDRESSING inline void compress_rounds(uint32_t state[5], Word const& word,
                                                                                std::integer_sequence<int, I...>) {
    uint32_t w[16];
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    (round<I>(word, w, a, b, c, d, e), ...);
    // The result is added to the incoming chaining value, not put in its place, so the state must
    // hold the previous block's result on entry.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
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
    // The fill of the buffer follows from the bit count alone: after 100 bytes, fBits is 800 and
    // 36 bytes are waiting.
    size_t used = static_cast<size_t>(fBits / 8 % 64);
    fBits += static_cast<uint64_t>(length) * 8;
    if (used != 0) {
        size_t const taken = length < 64 - used ? length : 64 - used;
        std::memcpy(fBlock + used, bytes, taken);
        bytes += taken;
        length -= taken;
        // The block is still not full, and all input has been taken; compressing now would mix in
        // stale bytes.
        if (used + taken < 64)
            return;
        _block(fBlock);
    }
    // Full blocks are read straight from the caller's memory, and only the tail is buffered.
    for (; length >= 64; bytes += 64, length -= 64)
        _block(bytes);
    std::memcpy(fBlock, bytes, length);
}

void digest::end() {
    // The first call wiped the state, so running again would replace the stored value with a wrong
    // one.
    if (fEnded)
        return;
    fEnded = true;
    uint64_t const bits = fBits;
    size_t used = static_cast<size_t>(bits / 8 % 64);
    fBlock[used++] = 0x80;
    // The last 8 bytes are for the length. A remainder of 55 bytes plus the 0x80 marker just fits;
    // with 56, the marker ends at 57 and the length goes into a further block.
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
    // fValue survives this, but hashing another message needs `begin` to restore the chaining
    // value.
    _wipe();
}

ARCHIVE_UNCHECKED_ADDRESSING void digest::compress(uint32_t state[5], unsigned char const* block) {
    auto const word = [block](int i) ARCHIVE_UNCHECKED_ADDRESSING {
        uint32_t value;
        // Copied rather than read through a cast pointer, since the block may have any alignment.
        std::memcpy(&value, block + 4 * i, 4);
        if constexpr (std::endian::native == std::endian::little)
            value = __builtin_bswap32(value);
        return value;
    };
    compress_rounds(state, word, std::make_integer_sequence<int, 80>());
}

ARCHIVE_UNCHECKED_ADDRESSING void digest::compress_words(uint32_t state[5], uint32_t const words[16]) {
    auto const word = [words](int i) ARCHIVE_UNCHECKED_ADDRESSING { return words[i]; };
    compress_rounds(state, word, std::make_integer_sequence<int, 80>());
}

void digest::_wipe() {
    // Volatile, so that the wipe is kept even when nothing reads the memory afterwards.
    volatile unsigned char* block = fBlock;
    for (size_t i = 0; i < sizeof fBlock; ++i)
        block[i] = 0;
    volatile uint32_t* state = fState;
    for (int i = 0; i < 5; ++i)
        state[i] = 0;
}

}  // namespace sha
