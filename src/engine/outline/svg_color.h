#pragma once

#include <cstdint>
#include <string_view>

#include "base/math/rgb_color.h"

/// "#rgb", "#rrggbb", "rgb(r, g, b)" (each a number or a percentage) or a colour keyword, as 0xRRGGBB. A gradient or
/// pattern is white, all else black.
uint32_t ParseSvgColor(std::string_view text);

rgb_color SvgColor(uint32_t rgb, float opacity);
