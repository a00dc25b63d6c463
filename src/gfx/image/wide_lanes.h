#pragma once

#include <cstdint>

// GCC's vector types of 256 bits, for the pixel loops that take AVX2 where the processor has it (CurrentVectorLevel),
// and the attribute that compiles such a loop for it.

using Bytes32 = uint8_t __attribute__((vector_size(32)));
using Shorts16 = uint16_t __attribute__((vector_size(32)));
using Words8 = uint32_t __attribute__((vector_size(32)));
using Ints8 = int32_t __attribute__((vector_size(32)));
using Floats8 = float __attribute__((vector_size(32)));

#ifdef __x86_64__
#define PANELVIA_AVX2 [[gnu::target("avx2")]]
#else
#define PANELVIA_AVX2
#endif

/// MulAlpha lane by lane, both below 256: the division by 255 as one multiply that keeps the high halves, which the
/// compiler does not find by itself. Not forced inline, so that its instruction goes only into the functions compiled
/// for AVX2 that inline the loops using it; clang refuses the wide vector passed from a loop compiled without AVX2.
#if defined(__x86_64__) && !defined(__clang__)
#include <immintrin.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
PANELVIA_AVX2 inline Shorts16 MulAlphaLanes(Shorts16 alpha, Shorts16 value) {
    const Shorts16 product = alpha * value + 128;
    return reinterpret_cast<Shorts16>(_mm256_mulhi_epu16(reinterpret_cast<__m256i>(product), _mm256_set1_epi16(257)));
}
#pragma GCC diagnostic pop
#else
[[gnu::always_inline]] inline Shorts16 MulAlphaLanes(Shorts16 alpha, Shorts16 value) {
    const Shorts16 product = alpha * value + 128;
    return (product + (product >> 8)) >> 8;
}
#endif
