#pragma once

#include <cstdint>
#include <span>

#include "base/math/rgb_color.h"

/// The 256 colours of the system palette, as 32-bit pixel words: white first, black last.
std::span<const uint32_t> SystemColors();

/// The entry nearest to the middle of the 8 × 8 × 8 cell that holds `color`; the first of equally near ones.
uint8_t NearestColorIndex(std::span<const uint32_t> colors, rgb_color color);
