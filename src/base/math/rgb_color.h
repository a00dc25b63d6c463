#pragma once

#include <cstdint>

/// A colour of 8 bits a channel, not premultiplied; an alpha of 255 is opaque. `rgb_color{}` is transparent black.
struct rgb_color {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr bool operator==(const rgb_color&) const = default;
};

/// 0RRRRRGGGGGBBBBB.
constexpr uint16_t PackPixel15(rgb_color c) {
    return static_cast<uint16_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3);
}

/// RRRRRGGGGGGBBBBB.
constexpr uint16_t PackPixel16(rgb_color c) {
    return static_cast<uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
}

/// The little-endian word whose bytes in memory are alpha, red, green, blue.
constexpr uint32_t PackPixel32(rgb_color c) {
    return uint32_t{c.a} | uint32_t{c.r} << 8 | uint32_t{c.g} << 16 | uint32_t{c.b} << 24;
}

constexpr rgb_color UnpackPixel32(uint32_t pixel) {
    return {static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 24),
            static_cast<uint8_t>(pixel)};
}
