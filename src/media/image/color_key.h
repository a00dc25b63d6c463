#pragma once

// Reducing a bitmap to a few levels, or to a black-and-white key, before its outlines are traced.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

using RgbTriple = std::array<uint8_t, 3>;

/// Fills `levels`, in ascending order, with the commonest greys of an 8-bit bitmap, near-white apart.
void findTopColors(std::span<const uint8_t> bitmap, std::span<uint8_t> levels);

/// Snaps each byte to the nearest of the ascending `levels`, upward when halfway. Near-white becomes white.
void flattenToTopColors(std::span<uint8_t> bitmap, std::span<const uint8_t> levels);

/// -1 when the colour is not in the table.
int findMatchingIndex(const RgbTriple& color, std::span<const RgbTriple> table);

/// One byte a pixel: black (0) for the colours of the table, white (255) for the background and all others.
std::vector<uint8_t> makeBWKey(std::span<const RgbTriple> bitmap, const RgbTriple& background,
                               std::span<const RgbTriple> table);
