#pragma once

#include <cstddef>
#include <cstdint>

namespace crc {

/// The zip CRC-32 register after `n` more bytes, folded 64 bytes a step with carry-less multiplication where the
/// processor has it. `n` must be at least 64; returns false (and changes nothing) on a processor without it.
bool fold_crc32(uint32_t& crc, const unsigned char* bytes, size_t& n);

}  // namespace crc
