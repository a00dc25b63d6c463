#include "media/image/codecs/adler32.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

/// The largest prime below 65536; both sums are kept modulo it.
constexpr uint64_t kModulus = 65521;
constexpr size_t kBlockBytes = 16;

/// Adds the bytes one at a time: the first sum is their total, the second the total of the first after each byte.
void SumBytes(const uint8_t* data, size_t size, uint64_t& first, uint64_t& second) {
    for (size_t i = 0; i < size; ++i) {
        first += data[i];
        second += first;
    }
}

#ifdef __SSE2__
/// A column of blocks sums in a signed 16-bit lane, which holds 128 bytes of 255.
constexpr size_t kMostBlocks = 128;

/// Sums whole blocks of 16 bytes, and gives back how many bytes it took. Over n blocks, a byte in column i of block
/// k adds to the second sum (n - 1 - k) * 16 + (16 - i) times: the first part is 16 times the total of the blocks
/// before each block, the second its column's total weighed.
size_t SumBlocks(const uint8_t* data, size_t size, uint64_t& first, uint64_t& second) {
    const size_t blocks = std::min(size / kBlockBytes, kMostBlocks);
    const __m128i zero = _mm_setzero_si128();
    __m128i totals = zero;  // Two lanes of 64 bits.
    __m128i before = zero;
    __m128i left = zero;  // The columns, eight lanes of 16 bits each.
    __m128i right = zero;
    for (size_t k = 0; k < blocks; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k * kBlockBytes));
        before = _mm_add_epi64(before, totals);
        totals = _mm_add_epi64(totals, _mm_sad_epu8(bytes, zero));
        left = _mm_add_epi16(left, _mm_unpacklo_epi8(bytes, zero));
        right = _mm_add_epi16(right, _mm_unpackhi_epi8(bytes, zero));
    }
    const __m128i weighed = _mm_add_epi32(_mm_madd_epi16(left, _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9)),
                                          _mm_madd_epi16(right, _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1)));
    alignas(16) uint64_t total[2];
    alignas(16) uint64_t totalBefore[2];
    alignas(16) uint32_t weighedColumns[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(total), totals);
    _mm_store_si128(reinterpret_cast<__m128i*>(totalBefore), before);
    _mm_store_si128(reinterpret_cast<__m128i*>(weighedColumns), weighed);
    second += blocks * kBlockBytes * first + kBlockBytes * (totalBefore[0] + totalBefore[1]) + weighedColumns[0] +
              weighedColumns[1] + weighedColumns[2] + weighedColumns[3];
    first += total[0] + total[1];
    return blocks * kBlockBytes;
}
#else
/// zlib's own bound, below which the second sum cannot overflow 32 bits; here it has 64.
constexpr size_t kMostBytes = 5552;

size_t SumBlocks(const uint8_t* data, size_t size, uint64_t& first, uint64_t& second) {
    const size_t bytes = std::min(size / kBlockBytes * kBlockBytes, kMostBytes);
    SumBytes(data, bytes, first, second);
    return bytes;
}
#endif

}  // namespace

uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size) {
    uint64_t first = adler & 0xFFFF;
    uint64_t second = adler >> 16;
    while (size >= kBlockBytes) {
        const size_t taken = SumBlocks(data, size, first, second);
        data += taken;
        size -= taken;
        first %= kModulus;
        second %= kModulus;
    }
    SumBytes(data, size, first, second);
    return uint32_t(second % kModulus << 16 | first % kModulus);
}

uint32_t Adler32OfRun(uint32_t adler, uint8_t value, uint64_t length) {
    // Over n bytes of v the first sum grows by n v and the second by n times the first plus v n (n + 1) / 2. Both
    // are taken modulo a prime, so n may be too: n (n + 1) / 2 and m (m + 1) / 2 agree for n and m that do.
    const uint64_t first = adler & 0xFFFF;
    const uint64_t second = adler >> 16;
    const uint64_t n = length % kModulus;
    if (value == 0) {
        // Most of a filtered picture: zeros leave the first sum as it was (below twice the modulus, so one
        // subtraction reduces it) and add n times it to the second.
        const uint64_t reduced = first < kModulus ? first : first - kModulus;
        return uint32_t((second + n * reduced) % kModulus << 16 | reduced);
    }
    const uint64_t triangle = n * (n + 1) / 2 % kModulus;
    const uint64_t newFirst = (first + n * value) % kModulus;
    const uint64_t newSecond = (second + n * first + value * triangle) % kModulus;
    return uint32_t(newSecond << 16 | newFirst);
}

void AdlerSums::AddRun(uint8_t value, uint64_t length) {
    // As in Adler32OfRun, but on the sums as they stand, whose reduction can wait: each piece begins with the first
    // below 2^32 and the second below 2^56, so with n below the prime no product here passes 2^48.
    const uint64_t n = length % kModulus;
    fSecond += n * fFirst;
    if (value != 0) {
        fSecond += value * (n * (n + 1) / 2 % kModulus);
        fFirst += n * value;
    }
    ReduceWhenLarge();
}

uint32_t AdlerSums::Value() const {
    return uint32_t(fSecond % kModulus << 16 | fFirst % kModulus);
}
