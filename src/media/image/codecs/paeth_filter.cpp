#include "media/image/codecs/paeth_filter.h"

#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "gfx/image/vector_level.h"
#include "gfx/image/vector_memory.h"
#include "gfx/image/wide_lanes.h"

// The helpers that pass wide vectors by value are all inlined, so no call passes them in registers that the
// processor may lack, which is what this warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr int kBytesPerPixel = 4;

/// Of the left, upper and upper-left bytes, the one nearest to left + upper - upper-left, ties in that order.
int Paeth(int left, int up, int upLeft) {
    const int toLeft = std::abs(up - upLeft);
    const int toUp = std::abs(left - upLeft);
    const int toUpLeft = std::abs(up - upLeft + left - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

/// Alpha, red, green, blue to red, green, blue, alpha, a pixel a 32-bit lane (bytes in memory order).
template <class Words>
[[gnu::always_inline]] inline Words ToRGBA(Words pixels) {
    return pixels >> 8 | pixels << 24;
}

void FilterPixels(const uint8_t* row, const uint8_t* above, int from, int to, uint8_t* out) {
    for (int x = from; x < to; ++x) {
        uint8_t filtered[kBytesPerPixel];
        for (int i = 0; i < kBytesPerPixel; ++i) {
            const int at = x * kBytesPerPixel + i;
            // Before the first pixel, left and upper left are 0, so the upper byte is the nearest.
            const int predicted =
                x == 0 ? above[at] : Paeth(row[at - kBytesPerPixel], above[at], above[at - kBytesPerPixel]);
            filtered[i] = uint8_t(row[at] - predicted);
        }
        uint8_t* pixel = out + x * kBytesPerPixel;
        pixel[0] = filtered[1];
        pixel[1] = filtered[2];
        pixel[2] = filtered[3];
        pixel[3] = filtered[0];
    }
}

/// Whether the 32 bytes from `at` and the 32 from the pixel before repeat those above, with the widest test there is.
/// Not always inlined, so that the AVX2 form goes only into functions compiled for AVX2.
struct RepeatsAboveSse2 {
    static bool Test(const uint8_t* row, const uint8_t* above, int at) {
        using Bytes = uint8_t __attribute__((vector_size(16)));
        const Bytes differ =
            (Load<Bytes>(row + at) ^ Load<Bytes>(above + at)) |
            (Load<Bytes>(row + at + 16) ^ Load<Bytes>(above + at + 16)) |
            (Load<Bytes>(row + at - kBytesPerPixel) ^ Load<Bytes>(above + at - kBytesPerPixel)) |
            (Load<Bytes>(row + at + 16 - kBytesPerPixel) ^ Load<Bytes>(above + at + 16 - kBytesPerPixel));
#ifdef __SSE2__
        return _mm_movemask_epi8(_mm_cmpeq_epi8(reinterpret_cast<__m128i>(differ), _mm_setzero_si128())) == 0xFFFF;
#else
        const auto longs = reinterpret_cast<uint64_t __attribute__((vector_size(16)))>(differ);
        return (longs[0] | longs[1]) == 0;
#endif
    }
};

struct RepeatsAboveAvx2 {
    PANELVIA_AVX2 static bool Test(const uint8_t* row, const uint8_t* above, int at) {
        // Loaded here rather than through a call: a wide vector may not cross into a function compiled without AVX.
        Bytes32 lanes[4];
        std::memcpy(&lanes[0], row + at, sizeof(Bytes32));
        std::memcpy(&lanes[1], above + at, sizeof(Bytes32));
        std::memcpy(&lanes[2], row + at - kBytesPerPixel, sizeof(Bytes32));
        std::memcpy(&lanes[3], above + at - kBytesPerPixel, sizeof(Bytes32));
        const Bytes32 differ = (lanes[0] ^ lanes[1]) | (lanes[2] ^ lanes[3]);
#ifdef __SSE2__
        return _mm256_testz_si256(reinterpret_cast<__m256i>(differ), reinterpret_cast<__m256i>(differ));
#else
        const auto longs = reinterpret_cast<uint64_t __attribute__((vector_size(32)))>(differ);
        return (longs[0] | longs[1] | longs[2] | longs[3]) == 0;
#endif
    }
};

/// The filter over 16 or 32 bytes a step, from the second pixel, in 16-bit lanes; it returns how many pixels it did,
/// which is all of a row wider than a step.
template <class Shorts, class RepeatsAbove>
struct PaethLanes {
    using Bytes = uint8_t __attribute__((vector_size(16)));
    using Words = uint32_t __attribute__((vector_size(16)));
    using Longs = uint64_t __attribute__((vector_size(16)));
    static constexpr int kPixels = sizeof(Bytes) / kBytesPerPixel;

    using Wide = uint64_t __attribute__((vector_size(32)));

    [[gnu::always_inline]] static int Row(const uint8_t* row, const uint8_t* above, int width, uint8_t* out) {
        int x = 1;
        // Where a row repeats the one above, the upper byte is the nearest and nothing is left: most of a frame, so
        // that is looked for 32 bytes a step before the filter's lanes.
        for (; x + 2 * kPixels <= width; x += 2 * kPixels) {
            const int at = x * kBytesPerPixel;
            if (RepeatsAbove::Test(row, above, at)) {
                Store(out + at, Wide{});
                continue;
            }
            Block(row, above, at, out);
            Block(row, above, at + int(sizeof(Bytes)), out);
        }
        for (; x + kPixels <= width; x += kPixels)
            Block(row, above, x * kBytesPerPixel, out);
        // The last pixels as a step that overlaps those before it, which it filters again to the same bytes: each
        // depends only on the rows, not on what the filter wrote.
        if (x < width && width > kPixels) {
            Block(row, above, (width - kPixels) * kBytesPerPixel, out);
            x = width;
        }
        return x;
    }

    /// The 16 bytes from `at`.
    [[gnu::always_inline]] static void Block(const uint8_t* row, const uint8_t* above, int at, uint8_t* out) {
        const Bytes pixels = Load<Bytes>(row + at);
        const Bytes left = Load<Bytes>(row + at - kBytesPerPixel);
        const Bytes up = Load<Bytes>(above + at);
        const Bytes upLeft = Load<Bytes>(above + at - kBytesPerPixel);
        const auto same = reinterpret_cast<Longs>((pixels ^ up) | (left ^ upLeft));
        if ((same[0] | same[1]) == 0) {
            Store(out + at, Bytes{});
            return;
        }
        const Shorts predicted = Predict(__builtin_convertvector(left, Shorts), __builtin_convertvector(up, Shorts),
                                         __builtin_convertvector(upLeft, Shorts));
        const Bytes filtered = pixels - __builtin_convertvector(predicted, Bytes);
        Store(out + at, ToRGBA(reinterpret_cast<Words>(filtered)));
    }

    /// Paeth's choice, lane by lane, without a branch.
    [[gnu::always_inline]] static Shorts Predict(Shorts left, Shorts up, Shorts upLeft) {
        const Shorts fromUp = up - upLeft;
        const Shorts fromLeft = left - upLeft;
        const Shorts toLeft = Distance(fromUp);
        const Shorts toUp = Distance(fromLeft);
        const Shorts toUpLeft = Distance(fromUp + fromLeft);
        const Shorts takeLeft = (toLeft <= toUp) & (toLeft <= toUpLeft);
        const Shorts takeUp = toUp <= toUpLeft;
        const Shorts upOrUpLeft = (up & takeUp) | (upLeft & ~takeUp);
        return (left & takeLeft) | (upOrUpLeft & ~takeLeft);
    }

    [[gnu::always_inline]] static Shorts Distance(Shorts difference) {
        const Shorts sign = difference >> 15;
        return (difference ^ sign) - sign;
    }
};

/// Sixteen signed 16-bit lanes: one register with AVX2, two without.
using SignedShorts16 = int16_t __attribute__((vector_size(32)));

#ifdef __x86_64__
// With AVX2 the filter works in byte lanes, 32 bytes a step, where the distances would need 9 bits: a distance to
// the upper left, |left + upper - 2 upper left|, is the sum of the other two where left and upper lie on the same
// side of the upper left, and their difference where they do not. A sum above 255 only ever loses the comparisons,
// so a saturated one chooses alike.

[[gnu::always_inline]] PANELVIA_AVX2 inline __m256i LoadAvx2(const uint8_t* from) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

[[gnu::always_inline]] PANELVIA_AVX2 inline __m256i AbsoluteDifference(__m256i a, __m256i b) {
    return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}

/// All ones in each byte where `a` <= `b`, unsigned.
[[gnu::always_inline]] PANELVIA_AVX2 inline __m256i AtMost(__m256i a, __m256i b) {
    return _mm256_cmpeq_epi8(_mm256_min_epu8(a, b), a);
}

/// The 32 bytes from `at`, a pixel or more into the row.
[[gnu::always_inline]] PANELVIA_AVX2 inline void FilterStepAvx2(const uint8_t* row, const uint8_t* above, int at,
                                                                uint8_t* out) {
    const __m256i pixels = LoadAvx2(row + at), left = LoadAvx2(row + at - kBytesPerPixel);
    const __m256i up = LoadAvx2(above + at), upLeft = LoadAvx2(above + at - kBytesPerPixel);
    const __m256i toLeft = AbsoluteDifference(up, upLeft);  // |predicted - left|
    const __m256i toUp = AbsoluteDifference(left, upLeft);  // |predicted - up|
    const __m256i zero = _mm256_setzero_si256();
    const __m256i upNotBelow = _mm256_cmpeq_epi8(_mm256_subs_epu8(upLeft, up), zero);
    const __m256i leftNotBelow = _mm256_cmpeq_epi8(_mm256_subs_epu8(upLeft, left), zero);
    const __m256i toUpLeft = _mm256_blendv_epi8(AbsoluteDifference(toLeft, toUp), _mm256_adds_epu8(toLeft, toUp),
                                                _mm256_cmpeq_epi8(upNotBelow, leftNotBelow));
    const __m256i takeLeft = _mm256_and_si256(AtMost(toLeft, toUp), AtMost(toLeft, toUpLeft));
    const __m256i predicted =
        _mm256_blendv_epi8(_mm256_blendv_epi8(upLeft, up, AtMost(toUp, toUpLeft)), left, takeLeft);
    const __m256i filtered = _mm256_sub_epi8(pixels, predicted);
    // Alpha, red, green, blue to red, green, blue, alpha.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at),
                        _mm256_or_si256(_mm256_srli_epi32(filtered, 8), _mm256_slli_epi32(filtered, 24)));
}
#endif

PANELVIA_AVX2 int FilterRowAvx2(const uint8_t* row, const uint8_t* above, int width, uint8_t* out) {
#ifdef __x86_64__
    constexpr int kPixels = 32 / kBytesPerPixel;
    int x = 1;
    for (; x + kPixels <= width; x += kPixels) {
        const int at = x * kBytesPerPixel;
        // Where a row repeats the one above, the upper byte is the nearest and nothing is left.
        if (RepeatsAboveAvx2::Test(row, above, at))
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), _mm256_setzero_si256());
        else
            FilterStepAvx2(row, above, at, out);
    }
    // The last pixels as a step that overlaps those before it, as in the lanes below.
    if (x < width && width > kPixels) {
        FilterStepAvx2(row, above, (width - kPixels) * kBytesPerPixel, out);
        x = width;
    }
    return x;
#else
    return PaethLanes<SignedShorts16, RepeatsAboveAvx2>::Row(row, above, width, out);
#endif
}

/// The pixels done with vectors, from the second.
int FilterRowVectors(const uint8_t* row, const uint8_t* above, int width, uint8_t* out, VectorLevel level) {
    switch (level) {
        case VectorLevel::kAvx2: return FilterRowAvx2(row, above, width, out);
        case VectorLevel::kSse2: return PaethLanes<SignedShorts16, RepeatsAboveSse2>::Row(row, above, width, out);
        case VectorLevel::kScalar: break;
    }
    return 1;
}

}  // namespace

void PaethFilterRow(const uint8_t* row, const uint8_t* above, int width, uint8_t* out) {
    PaethFilterPixels(row, above, 0, width, out);
}

void PaethFilterPixels(const uint8_t* row, const uint8_t* above, int from, int to, uint8_t* out, VectorLevel level) {
    if (from >= to)
        return;
    if (from == 0) {
        FilterPixels(row, above, 0, 1, out);
        from = 1;
    }
    // Seen from the pixel before `from`, the pixels wanted are those from the second on, which the vectors filter;
    // that pixel itself they leave.
    const size_t before = size_t(from - 1) * kBytesPerPixel;
    const int done = from - 1 + FilterRowVectors(row + before, above + before, to - from + 1, out + before, level);
    FilterPixels(row, above, done, to, out);
}
