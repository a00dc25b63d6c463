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

private:
    void _block(unsigned char const* block);
    void _wipe();

    uint32_t fState[5]{};
    uint64_t fBits = 0;  // the message length so far, in bits
    unsigned char fBlock[64]{};
    bool fEnded = false;  // `end` has stored the value; a second `end` keeps it
};

}  // namespace sha
