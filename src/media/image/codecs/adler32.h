#pragma once

#include <cstddef>
#include <cstdint>

/// The checksum that ends a zlib stream, continued from `adler` (1 for none yet) over `size` more bytes. The same
/// numbers as zlib's `adler32`, four times as fast: a frame's file sums a few megabytes.
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size);

/// The same, continued over `length` bytes that all hold `value`, in a few steps whatever the length: most of a
/// filtered picture is runs.
uint32_t Adler32OfRun(uint32_t adler, uint8_t value, uint64_t length);
