#pragma once

#include <cstdint>

// The blends of the pixel effects on 0xAARRGGBB words, two channels a multiplication, in wrapping uint32_t.
// w weighs the new value s against the old value d, from 0 to 256; 256 gives s.

constexpr uint32_t kPB_RedBlue = 0x00FF00FF;
constexpr uint32_t kPB_AlphaGreen = 0xFF00FF00;

/// All four channels: d + floor((s - d) w / 256) each.
inline uint32_t PB_BlendPaired(uint32_t d, uint32_t s, uint32_t w) {
    const uint32_t dAG = (d >> 8) & kPB_RedBlue;
    const uint32_t ag = (((((s >> 8) & kPB_RedBlue) - dAG) * w) + dAG * 256) & kPB_AlphaGreen;
    const uint32_t rb = ((d & kPB_RedBlue) + ((((s & kPB_RedBlue) - (d & kPB_RedBlue)) * w) >> 8)) & kPB_RedBlue;
    return ag | rb;
}

/// Red, green and blue; d's alpha stays.
inline uint32_t PB_BlendColor(uint32_t d, uint32_t s, uint32_t w) {
    const uint32_t rb = ((d & kPB_RedBlue) + ((((s & kPB_RedBlue) - (d & kPB_RedBlue)) * w) >> 8)) & kPB_RedBlue;
    const uint32_t g = ((d & 0xFF00) + ((((s & 0xFF00) - (d & 0xFF00)) * w) >> 8)) & 0xFF00;
    return (d & 0xFF000000) | rb | g;
}

/// Alpha alone; d's colour stays.
inline uint32_t PB_BlendAlpha(uint32_t d, uint32_t s, uint32_t w) {
    const int32_t da = static_cast<int32_t>(d >> 24), sa = static_cast<int32_t>(s >> 24);
    const uint32_t a = static_cast<uint32_t>(da + (((sa - da) * static_cast<int32_t>(w)) >> 8)) & 0xFF;
    return (d & 0x00FFFFFF) | (a << 24);
}

/// The bilinear sample of a, b (upper row) and e, g (lower row) at 8-bit fractions fx and fy, every step the
/// paired blend, so that no channel spills into another.
inline uint32_t PB_Bilinear(uint32_t a, uint32_t b, uint32_t e, uint32_t g, uint32_t fx, uint32_t fy) {
    return PB_BlendPaired(PB_BlendPaired(a, b, fx), PB_BlendPaired(e, g, fx), fy);
}

/// Each byte that `mask` selects moved from p toward q by floor((q - p) f / 256), f from 0 to 256; the bytes that it
/// leaves out are 0.
inline uint32_t PB_LerpBytes(uint32_t p, uint32_t q, uint32_t f, uint32_t mask) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        if (!((mask >> shift) & 0xFF))
            continue;
        const int32_t a = static_cast<int32_t>((p >> shift) & 0xFF), b = static_cast<int32_t>((q >> shift) & 0xFF);
        const int32_t moved = ((b - a) * static_cast<int32_t>(f)) >> 8;
        out |= (static_cast<uint32_t>(a + moved) & 0xFF & (mask >> shift)) << shift;
    }
    return out;
}
