#pragma once

#include <cstddef>
#include <cstdint>

/// The checksum that ends a zlib stream, continued from `adler` (1 for none yet) over `size` more bytes. The same
/// numbers as zlib's `adler32`, four times as fast: a frame's file sums a few megabytes.
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size);
