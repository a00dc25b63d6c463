#pragma once

#include <cstdint>
#include <span>
#include <vector>

/// Appends the run-length code of one row.
void PackBits(std::span<const uint8_t> row, std::vector<uint8_t>& packed);

/// Fills `row`, dropping whatever is coded beyond it; false when `packed` ends first.
bool UnpackBits(std::span<const uint8_t> packed, std::span<uint8_t> row);

/// No code gives more than this many times its own length.
constexpr size_t kPackBitsBestRatio = 64;
