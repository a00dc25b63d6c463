#pragma once

// The arithmetic of alpha_math.h on four pixels at once, in the compiler's portable 128-bit vectors.

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "gfx/image/pixel32.h"

/// Four pixel words. Comparing two of them gives a mask that `?:` applies lane by lane.
using PixelQuad = uint32_t __attribute__((vector_size(16)));

// The same sixteen bytes, cut otherwise.
using ByteLanes = uint8_t __attribute__((vector_size(16)));
using ShortLanes = uint16_t __attribute__((vector_size(16)));
using IntLanes = int32_t __attribute__((vector_size(16)));
using FloatLanes = float __attribute__((vector_size(16)));

inline constexpr int kQuadPixels = 4;
inline constexpr uint32_t kAlphaBits = 0xFF;

/// Lanes beyond `count` are transparent black.
inline PixelQuad LoadQuad(const Pixel32* pixels, int count = kQuadPixels) {
    PixelQuad quad = {};
    std::memcpy(&quad, pixels, count * sizeof(Pixel32));
    return quad;
}

inline void StoreQuad(Pixel32* pixels, PixelQuad quad, int count = kQuadPixels) {
    std::memcpy(pixels, &quad, count * sizeof(Pixel32));
}

inline PixelQuad RepeatWord(uint32_t word) {
    return PixelQuad{word, word, word, word};
}

inline PixelQuad AlphasOf(PixelQuad quad) {
    return quad & kAlphaBits;
}

/// The colours of `colors` with the alpha bytes of `alphas`.
inline PixelQuad WithAlphas(PixelQuad colors, PixelQuad alphas) {
    return (colors & ~kAlphaBits) | AlphasOf(alphas);
}

inline bool AllTransparent(PixelQuad quad) {
#ifdef __SSE2__
    return _mm_movemask_epi8(reinterpret_cast<__m128i>(AlphasOf(quad) == 0)) == 0xFFFF;
#else
    using LongLanes = uint64_t __attribute__((vector_size(16)));
    const auto halves = reinterpret_cast<LongLanes>(AlphasOf(quad));
    return (halves[0] | halves[1]) == 0;
#endif
}

inline ByteLanes MinBytes(ByteLanes a, ByteLanes b) {
    return a < b ? a : b;
}

inline ByteLanes MaxBytes(ByteLanes a, ByteLanes b) {
    return a > b ? a : b;
}

inline PixelQuad MinBytes(PixelQuad a, PixelQuad b) {
    return reinterpret_cast<PixelQuad>(MinBytes(reinterpret_cast<ByteLanes>(a), reinterpret_cast<ByteLanes>(b)));
}

/// Stops at 255.
inline PixelQuad AddBytes(PixelQuad a, PixelQuad b) {
    return a + MinBytes(b, ~a);
}

/// Stops at 0.
inline PixelQuad SubtractBytes(PixelQuad a, PixelQuad b) {
    return a - MinBytes(a, b);
}

/// Applies a function to each pair of bytes, widened to 16 bits. Its results must fit a byte.
template <class Function>
PixelQuad MapBytePairs(PixelQuad a, PixelQuad b, Function function) {
    const auto first = reinterpret_cast<ShortLanes>(a);
    const auto second = reinterpret_cast<ShortLanes>(b);
    return reinterpret_cast<PixelQuad>(function(first & 0xFF, second & 0xFF) | function(first >> 8, second >> 8) << 8);
}

inline ShortLanes MulAlphaLanes(ShortLanes alpha, ShortLanes value) {
    const ShortLanes product = alpha * value + 128;
#ifdef __SSE2__
    // The same in one instruction, which the compiler does not find by itself.
    return reinterpret_cast<ShortLanes>(_mm_mulhi_epu16(reinterpret_cast<__m128i>(product), _mm_set1_epi16(257)));
#else
    return (product + (product >> 8)) >> 8;
#endif
}

/// MulAlpha of each pair of bytes.
inline PixelQuad MulBytes(PixelQuad a, PixelQuad b) {
    return MapBytePairs(a, b, [](ShortLanes x, ShortLanes y) { return MulAlphaLanes(x, y); });
}

/// MixPixels, with each pixel's weight in the alpha byte of `weights`.
inline PixelQuad MixQuads(PixelQuad weights, PixelQuad over, PixelQuad under) {
    const auto weight = reinterpret_cast<ShortLanes>(AlphasOf(weights) | AlphasOf(weights) << 16);
    return MapBytePairs(over, under, [weight](ShortLanes top, ShortLanes bottom) {
        return MulAlphaLanes(weight, top) + MulAlphaLanes(weight ^ 0xFF, bottom);
    });
}

/// CompositeOver.
inline PixelQuad CompositeQuads(PixelQuad source, PixelQuad destination) {
    return MixQuads(source, source | kAlphaBits, destination);
}

/// One pixel's alpha, red, green and blue, each from 0 to 255.
inline FloatLanes ChannelsOf(Pixel32 pixel) {
    return __builtin_convertvector((IntLanes{pixel.a, pixel.r, pixel.g, pixel.b}), FloatLanes);
}

/// Drops the fractions, and limits each channel to a byte.
inline Pixel32 PixelOf(FloatLanes channels) {
    channels = channels > 0 ? channels : 0;
    const auto whole = __builtin_convertvector(channels < 255 ? channels : 255, IntLanes);
    return Pixel32::FromWord(whole[0] | whole[1] << 8 | whole[2] << 16 | whole[3] << 24);
}
