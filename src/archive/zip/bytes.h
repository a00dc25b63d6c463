#pragma once

#include <cstdint>
#include <string>

#include "archive/nio/input.h"
#include "archive/nio/output.h"

// Little-endian fields of the zip records.
namespace zip::bytes {

/// Reads `width` bytes (1, 2, 4 or 8); missing bytes read as 0.
uint64_t get(nio::input& in, int width);
inline uint16_t get16(nio::input& in) {
    return uint16_t(get(in, 2));
}
inline uint32_t get32(nio::input& in) {
    return uint32_t(get(in, 4));
}
inline uint64_t get64(nio::input& in) {
    return get(in, 8);
}
/// Reads a signature: false when fewer than four bytes arrived.
bool get_signature(nio::input& in, uint32_t& value);
/// Whether the record at `offset` of a seekable input begins with `signature`; the input is left behind it.
bool signature_at(nio::input& in, uint64_t offset, uint32_t signature);
std::string get_text(nio::input& in, size_t n);

void put(nio::output& out, uint64_t value, int width);
inline void put16(nio::output& out, uint64_t value) {
    put(out, value, 2);
}
inline void put32(nio::output& out, uint64_t value) {
    put(out, value, 4);
}
inline void put64(nio::output& out, uint64_t value) {
    put(out, value, 8);
}

}  // namespace zip::bytes
