#pragma once

// Exact 8-bit alpha arithmetic for inner loops. It gives the same numbers as the tables of QK_ImageOps, without
// their cache misses. No sum here can pass 255.

#include "gfx/image/pixel32.h"

/// alpha × value / 255, rounded to nearest; both from 0 to 255.
constexpr uint8_t MulAlpha(unsigned alpha, unsigned value) {
    const unsigned product = alpha * value + 128;
    return static_cast<uint8_t>((product + (product >> 8)) >> 8);
}

/// value × 255 / alpha, rounded and limited to 255; the value itself when alpha is 0.
constexpr uint8_t DivAlpha(unsigned alpha, unsigned value) {
    const unsigned quotient = alpha == 0 ? value : (255 * value + alpha / 2) / alpha;
    return static_cast<uint8_t>(quotient < 255 ? quotient : 255);
}

/// `over` with the weight alpha, `under` with the rest.
constexpr uint8_t MixAlpha(unsigned alpha, unsigned over, unsigned under) {
    return static_cast<uint8_t>(MulAlpha(alpha, over) + MulAlpha(255 - alpha, under));
}

/// The coverage of two things, one above the other.
constexpr uint8_t AlphaOver(unsigned over, unsigned under) {
    return static_cast<uint8_t>(under + MulAlpha(over, 255 - under));
}

/// MulAlpha on all four bytes of a pixel word, two at a time.
constexpr uint32_t MulAlphaWord(unsigned alpha, uint32_t word) {
    constexpr uint32_t kEvenBytes = 0x00FF00FF;
    constexpr uint32_t kHalves = 0x00800080;
    const uint32_t even = (word & kEvenBytes) * alpha + kHalves;
    const uint32_t odd = (word >> 8 & kEvenBytes) * alpha + kHalves;
    return ((even + (even >> 8 & kEvenBytes)) >> 8 & kEvenBytes) | ((odd + (odd >> 8 & kEvenBytes)) & ~kEvenBytes);
}

/// MixAlpha on all four bytes.
constexpr Pixel32 MixPixels(unsigned alpha, Pixel32 over, Pixel32 under) {
    return Pixel32::FromWord(MulAlphaWord(alpha, over.Word()) + MulAlphaWord(255 - alpha, under.Word()));
}

/// The colour of `over` laid on `under` with the given alpha; the result keeps the alpha of `under`.
constexpr Pixel32 MixColors(unsigned alpha, Pixel32 over, Pixel32 under) {
    constexpr uint32_t kAlphaByte = 0xFF;
    return Pixel32::FromWord((MixPixels(alpha, over, under).Word() & ~kAlphaByte) | under.a);
}

/// Source over destination, with the alpha accumulated. The destination's colour counts whatever its alpha, so
/// compositing onto transparent black gives premultiplied colours.
constexpr Pixel32 CompositeOver(Pixel32 source, Pixel32 destination) {
    // Mixing 255 into the alpha byte gives exactly AlphaOver.
    return MixPixels(source.a, Pixel32::FromWord(source.Word() | 0xFF), destination);
}
