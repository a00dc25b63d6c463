#pragma once

#include <vector>

#include "gfx/image/qk_image.h"

/// Pixels with less alpha than this take no part in reducing an image to a palette.
inline constexpr uint8_t kLeastVisibleAlpha = 13;

/// `count` opaque colours that stand for the visible pixels of a 32-bit image. Those left over are black.
std::vector<rgb_color> MedianCut(const QK_image& image, int count);
