#pragma once

#include <cstdint>
#include <string_view>

#include "archive/nio/digest.h"

namespace sha {

// SHA-1: a 20-byte digest, its bytes most significant first.
class digest : public nio::digest<20> {
public:
    digest() { begin(); }
    // Digests the bytes at once.
    digest(char const* data, size_t length);
    explicit digest(std::string_view text) : digest(text.data(), text.size()) {}
    ~digest() override;

    void begin() override;
    void end() override;
    void update(char const* data, size_t length) override;

    // The chaining value before the first block.
    static constexpr uint32_t kInitial[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // The compression of one 64-byte block into a chaining value, for callers that pad their own blocks.
    static void compress(uint32_t state[5], unsigned char const* block);
    // The same for a block given as its 16 words, each read from four bytes most significant first.
    static void compress_words(uint32_t state[5], uint32_t const words[16]);

private:
    void _block(unsigned char const* block) { compress(fState, block); }
    void _wipe();

    uint32_t fState[5]{};
    uint64_t fBits = 0;  // the message length so far, in bits
    unsigned char fBlock[64]{};
    bool fEnded = false;  // `end` has stored the value; a second `end` keeps it
};

}  // namespace sha
