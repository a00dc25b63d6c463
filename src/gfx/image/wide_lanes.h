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
