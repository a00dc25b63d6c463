/*
 * Turns unsigned integers into little-endian bytes and back, one byte at a time, so the host's own
 * byte order does not matter.
 */
#include "archive/zip/bytes.h"

#include <algorithm>

namespace zip::bytes {

uint64_t get(nio::input& in, int width) {
    unsigned char raw[8] = {};
    in.read_fully(reinterpret_cast<char*>(raw), size_t(width));
    uint64_t value = 0;
    // Goes from the last byte down: raw bytes 34 12 with width 2 give 0x12, then 0x1234.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | raw[i];
    return value;
}

bool get_signature(nio::input& in, uint32_t& value) {
    unsigned char raw[4];
    if (in.read_fully(reinterpret_cast<char*>(raw), 4) != 4)
        return false;
    value = uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16 | uint32_t(raw[3]) << 24;
    return true;
}

bool signature_at(nio::input& in, uint64_t offset, uint32_t signature) {
    uint32_t value = 0;
    return in.seek(offset) && get_signature(in, value) && value == signature;
}

std::string get_text(nio::input& in, size_t n) {
    std::string text(n, '\0');
    // A short read gives a shorter text, not one padded with zeros.
    text.resize(in.read_fully(text.data(), n));
    return text;
}

void put(nio::output& out, uint64_t value, int width) {
    // Width may be at most 8. Higher bits are dropped: 0x12345 with width 2 writes 45 23.
    char raw[8];
    for (int i = 0; i < width; ++i, value >>= 8)
        raw[i] = char(value & 0xFF);
    out.write(raw, size_t(width));
}

}  // namespace zip::bytes
