#include "archive/crc/folding.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The C library's record of the processor, read without a `cpuid` of our own: asking the compiler's runtime makes it
// probe the processor at every start, which a virtual machine traps.
#if defined(__x86_64__) && defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
#define CRC_LIBC_PROCESSOR_FEATURES 1
#ifdef __clang__
#define _Bool bool  // the header is C, and clang's C++ has no such keyword
#endif
#include <sys/platform/x86.h>
#ifdef __clang__
#undef _Bool
#endif
#endif

namespace crc {

#if defined(__x86_64__)

namespace {

// The folding constants of the reflected polynomial 0xEDB88320: x^k mod P for the distances folded over, and the
// Barrett reduction's polynomial and quotient.
alignas(16) constexpr uint64_t kFold4[2] = {0x0154442bd4, 0x01c6e41596};  // 512 bits
alignas(16) constexpr uint64_t kFold1[2] = {0x01751997d0, 0x00ccaa009e};  // 128 bits
alignas(16) constexpr uint64_t kFold64[2] = {0x0163cd6124, 0};
alignas(16) constexpr uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};

#define FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

FOLDING_TARGET inline __m128i load(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x carried 128 bits on, plus the next 16 bytes.
FOLDING_TARGET inline __m128i step(__m128i x, __m128i k, __m128i next) {
    __m128i const low = _mm_clmulepi64_si128(x, k, 0x00);
    __m128i const high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

FOLDING_TARGET uint32_t fold(uint32_t crc, const unsigned char* p, size_t& n) {
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    n -= 64;
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
    for (; n >= 64; p += 64, n -= 64) {
        x1 = step(x1, k, load(p));
        x2 = step(x2, k, load(p + 16));
        x3 = step(x3, k, load(p + 32));
        x4 = step(x4, k, load(p + 48));
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
    x1 = step(x1, k, x2);
    x1 = step(x1, k, x3);
    x1 = step(x1, k, x4);
    for (; n >= 16; p += 16, n -= 16)
        x1 = step(x1, k, load(p));
    // 128 bits to 64, then the Barrett reduction to 32.
    __m128i const low32 = _mm_setr_epi32(-1, 0, -1, 0);
    x2 = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x2);
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, low32), k, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

#ifdef CRC_LIBC_PROCESSOR_FEATURES
bool const kHasFolding = CPU_FEATURE_ACTIVE(PCLMULQDQ) && CPU_FEATURE_ACTIVE(SSE4_1);
#else
bool const kHasFolding = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#endif

}  // namespace

bool fold_crc32(uint32_t& crc, const unsigned char* bytes, size_t& n) {
    if (!kHasFolding || n < 64)
        return false;
    size_t rest = n;
    crc = fold(crc, bytes, rest);
    n = rest;
    return true;
}

#else

bool fold_crc32(uint32_t&, const unsigned char*, size_t&) {
    return false;
}

#endif

}  // namespace crc
