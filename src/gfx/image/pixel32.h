#pragma once

#include <bit>
#include <cstdint>

#include "base/math/rgb_color.h"

static_assert(std::endian::native == std::endian::little, "Pixel words are read with alpha in the low byte");

/// A 32-bit pixel as it lies in memory. Its colour is straight (not premultiplied) unless a caller says otherwise.
struct Pixel32 {
    uint8_t a;
    uint8_t r;
    uint8_t g;
    uint8_t b;

    static constexpr Pixel32 FromColor(rgb_color c) { return {c.a, c.r, c.g, c.b}; }
    static constexpr Pixel32 FromWord(uint32_t word) { return std::bit_cast<Pixel32>(word); }
    constexpr rgb_color Color() const { return {r, g, b, a}; }
    constexpr uint32_t Word() const { return std::bit_cast<uint32_t>(*this); }

    constexpr bool operator==(const Pixel32&) const = default;
};
