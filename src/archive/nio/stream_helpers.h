#pragma once

#include <cstdint>

#include "archive/nio/input.h"
#include "archive/nio/output.h"

namespace nio {

/// The piece in which whole-stream helpers move their bytes.
inline constexpr size_t kCopyChunk = 65536;

/// Copies up to `count` bytes (all for -1) through a buffer of `chunk` bytes; returns the bytes copied.
uint64_t copy(input& in, output& out, int64_t count = -1, size_t chunk = kCopyChunk);
/// The same a byte at a time, for short runs.
uint64_t copy_chars(input& in, output& out, int64_t count);
/// Writes `count` copies of `byte`.
void fill(output& out, uint64_t count, char byte, size_t chunk = kCopyChunk);
void fill_chars(output& out, uint64_t count, char byte);
/// Skips `count` bytes, by seeking where the input can; returns how many there were.
uint64_t advance(input& in, uint64_t count);
/// Reads and drops up to `count` bytes in pieces of `chunk`; returns how many there were.
uint64_t skip(input& in, uint64_t count, size_t chunk = kCopyChunk);
/// Reads and drops up to `count` bytes a byte at a time; returns how many there were.
uint64_t skip_chars(input& in, uint64_t count);

}  // namespace nio
