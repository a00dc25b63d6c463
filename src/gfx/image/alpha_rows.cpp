#include "gfx/image/alpha_rows.h"

#ifdef __x86_64__
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "gfx/image/alpha_math.h"
#include "gfx/image/pixel_quad.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/vector_level.h"
#include "gfx/image/vector_memory.h"
#include "gfx/image/wide_lanes.h"

// The helpers that pass wide vectors by value are all inlined, so no call passes them in registers that the
// processor may lack, which is what this warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr uint32_t kAlphaByte = 0xFF;

// ---- One pixel at a time: the reference, and the ends of rows.

template <bool kAccumulate>
void CompositePixel(Pixel32 source, Pixel32& destination) {
    if (source.a == 0)
        return;
    const Pixel32 over = CompositeOver(source, destination);
    destination = kAccumulate ? over : Pixel32{destination.a, over.r, over.g, over.b};
}

Pixel32 DividePixel(Pixel32 pixel) {
    if (pixel.a == 0 || pixel.a == 255)
        return pixel;  // the table gives every value back at both
    const auto& divided = QK_ImageOps::gAlphaBlack[pixel.a];
    return {pixel.a, divided[pixel.r], divided[pixel.g], divided[pixel.b]};
}

template <bool kAccumulate>
void CompositePixels(const Pixel32* source, Pixel32* destination, int count) {
    for (int x = 0; x < count; ++x)
        CompositePixel<kAccumulate>(source[x], destination[x]);
}

void DividePixels(Pixel32* pixels, int count) {
    for (int x = 0; x < count; ++x)
        pixels[x] = DividePixel(pixels[x]);
}

void ScalePixels(const uint8_t* plane, Pixel32* pixels, int count) {
    for (int x = 0; x < count; ++x)
        pixels[x].a = MulAlpha(plane[x], pixels[x].a);
}

template <bool kAdd>
void AddPixels(const Pixel32* pixels, uint8_t* plane, int count) {
    for (int x = 0; x < count; ++x)
        plane[x] = uint8_t(kAdd ? std::min(plane[x] + pixels[x].a, 255) : std::max(plane[x] - pixels[x].a, 0));
}

/// How a lay uses its plane.
enum PlaneUse { kNoPlane, kScaleByPlane, kAddToPlane };

/// The source's pixels, their alphas added to the plane or the pixels divided and scaled as the flags say,
/// composited, and then set to 0.
template <bool kDivide, PlaneUse kPlane, bool kAccumulate>
void LayPixels(Pixel32* source, uint8_t* plane, Pixel32* destination, int count) {
    if constexpr (kPlane == kAddToPlane)
        AddPixels<true>(source, plane, count);
    for (int x = 0; x < count; ++x) {
        Pixel32 pixel = kDivide ? DividePixel(source[x]) : source[x];
        if constexpr (kPlane == kScaleByPlane)
            pixel.a = MulAlpha(plane[x], pixel.a);
        CompositePixel<kAccumulate>(pixel, destination[x]);
        source[x] = {};
    }
}

// ---- Many pixels a step. Words holds the pixels, Shorts the same bytes as 16-bit lanes, Floats and Ints one
// 32-bit lane for each pixel: the types of pixel_quad.h for 128-bit vectors, and those of wide_lanes.h for 256-bit
// ones.

using Bytes4 = uint8_t __attribute__((vector_size(4)));
using Bytes8 = uint8_t __attribute__((vector_size(8)));

/// Whether any bit of the vector is set.
[[gnu::always_inline]] inline bool AnyBits(PixelQuad lanes) {
#ifdef __SSE2__
    return _mm_movemask_epi8(reinterpret_cast<__m128i>(lanes == 0)) != 0xFFFF;
#else
    using Longs = uint64_t __attribute__((vector_size(16)));
    const auto halves = reinterpret_cast<Longs>(lanes);
    return (halves[0] | halves[1]) != 0;
#endif
}

#if defined(__x86_64__) && !defined(__clang__)
/// One test of all 256 bits. Not forced inline, so that the instruction goes only into the functions compiled for
/// AVX2 that inline the loops; clang refuses the wide vector passed into it from a loop compiled without AVX2.
PANELVIA_AVX2 inline bool AnyBits(Words8 lanes) {
    const auto bits = reinterpret_cast<__m256i>(lanes);
    return _mm256_testz_si256(bits, bits) == 0;
}
#else
[[gnu::always_inline]] inline bool AnyBits(Words8 lanes) {
    return AnyBits(__builtin_shufflevector(lanes, lanes, 0, 1, 2, 3) |
                   __builtin_shufflevector(lanes, lanes, 4, 5, 6, 7));
}
#endif

/// The alpha byte of each pixel.
[[gnu::always_inline]] inline Bytes4 AlphaBytes(PixelQuad pixels) {
    const auto bytes = reinterpret_cast<ByteLanes>(pixels);
    return __builtin_shufflevector(bytes, bytes, 0, 4, 8, 12);
}

#if defined(__x86_64__) && !defined(__clang__)
/// Gathered within each half, then the two halves' words side by side: two instructions, where the compiler takes four.
PANELVIA_AVX2 inline Bytes8 AlphaBytes(Words8 pixels) {
    constexpr char kNone = -1;  // a lane that the shuffle clears
    const __m256i inHalves =
        _mm256_shuffle_epi8(reinterpret_cast<__m256i>(pixels),
                            _mm256_setr_epi8(0, 4, 8, 12, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                             kNone, kNone, kNone, 0, 4, 8, 12, kNone, kNone, kNone, kNone, kNone, kNone,
                                             kNone, kNone, kNone, kNone, kNone, kNone));
    const __m256i together = _mm256_permutevar8x32_epi32(inHalves, _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1));
    const uint64_t bytes = uint64_t(_mm_cvtsi128_si64(_mm256_castsi256_si128(together)));
    Bytes8 alphas;
    std::memcpy(&alphas, &bytes, sizeof alphas);
    return alphas;
}
#else
[[gnu::always_inline]] inline Bytes8 AlphaBytes(Words8 pixels) {
    const auto bytes = reinterpret_cast<Bytes32>(pixels);
    return __builtin_shufflevector(bytes, bytes, 0, 4, 8, 12, 16, 20, 24, 28);
}
#endif

/// MulAlpha, lane by lane; both below 256.
[[gnu::always_inline]] inline ShortLanes Mul(ShortLanes alpha, ShortLanes value) {
    return MulAlphaLanes(alpha, value);
}

[[gnu::always_inline]] inline Shorts16 Mul(Shorts16 alpha, Shorts16 value) {
    return MulAlphaLanes(alpha, value);
}

/// The loops, written once over the width of their vectors; each returns how many pixels it did. Bytes holds a
/// plane byte for each pixel.
template <class Words, class Shorts, class Floats, class Ints, class Bytes>
struct AlphaLanes {
    static constexpr int kPixels = sizeof(Words) / sizeof(uint32_t);
    static_assert(sizeof(Bytes) == kPixels && kPixels <= 8);

    /// MixPixels, with each pixel's weight (below 256) in its lane of `weights`.
    [[gnu::always_inline]] static Words Mix(Words weights, Words over, Words under) {
        const auto weight = reinterpret_cast<Shorts>(weights | weights << 16);
        const Shorts rest = weight ^ 0xFF;
        const auto top = reinterpret_cast<Shorts>(over);
        const auto bottom = reinterpret_cast<Shorts>(under);
        const Shorts even = Mul(weight, top & 0xFF) + Mul(rest, bottom & 0xFF);
        const Shorts odd = Mul(weight, top >> 8) + Mul(rest, bottom >> 8);
        return reinterpret_cast<Words>(even | odd << 8);
    }

    /// One step of Composite.
    template <bool kAccumulate>
    [[gnu::always_inline]] static void CompositeStep(Words over, Pixel32* destination) {
        const Words alphas = over & kAlphaByte;
        if (!AnyBits(alphas))
            return;  // most of a layer is empty
        // An opaque source gives itself, as mixing would; accumulating, the destination need not even be read.
        const bool opaque = !AnyBits(alphas ^ kAlphaByte);
        if (opaque && kAccumulate)
            return Store(destination, over);
        const Words under = Load<Words>(destination);
        const Words mixed = opaque ? over : Mix(alphas, over | kAlphaByte, under);
        Store(destination, kAccumulate ? mixed : (mixed & ~kAlphaByte) | (under & kAlphaByte));
    }

    template <bool kAccumulate>
    [[gnu::always_inline]] static int Composite(const Pixel32* source, Pixel32* destination, int count) {
        int done = 0;
        for (; done + kPixels <= count; done += kPixels)
            CompositeStep<kAccumulate>(Load<Words>(source + done), destination + done);
        return done;
    }

    /// DivAlpha in floats: (255 × value + alpha / 2 + 0.5) / alpha truncated is the integer quotient of the table,
    /// since its fraction lies at least 0.5 / alpha from a whole number, while multiplying by the rounded reciprocal
    /// errs by less than numerator / alpha × 2^-23, far less for a numerator below 65,153.
    /// Whether dividing by these alphas changes anything: those of 0 and 255 leave the colours as they are, and they
    /// are the alphas that one more leaves with none of the bits of 0xFE, which a sum and one test find.
    [[gnu::always_inline]] static bool Divides(Words alphas) { return AnyBits((alphas + 1) & 0xFE); }

    /// One step of Divide, on pixels of which Divides holds.
    [[gnu::always_inline]] static Words Divided(Words words) {
        const Words alphas = words & kAlphaByte;
        const auto alpha = reinterpret_cast<Ints>(alphas);
        // No division by 0: those pixels are kept whole below.
        const Floats reciprocal = 1.0f / __builtin_convertvector(alpha - (alpha == 0), Floats);
        const Floats half = __builtin_convertvector(alpha >> 1, Floats) + 0.5f;
        Words divided = alphas;
        for (int shift = 8; shift < 32; shift += 8) {
            const auto value = reinterpret_cast<Ints>(words >> shift & kAlphaByte);
            const Floats quotient = (__builtin_convertvector(value, Floats) * 255.0f + half) * reciprocal;
            const Floats limited = quotient < 255.0f ? quotient : 255.0f;
            divided |= reinterpret_cast<Words>(__builtin_convertvector(limited, Ints)) << shift;
        }
        return alphas == 0 ? words : divided;
    }

    [[gnu::always_inline]] static int Divide(Pixel32* pixels, int count) {
        int done = 0;
        for (; done + kPixels <= count; done += kPixels) {
            const Words words = Load<Words>(pixels + done);
            if (Divides(words & kAlphaByte))
                Store(pixels + done, Divided(words));
        }
        return done;
    }

    /// Divide, into other pixels.
    [[gnu::always_inline]] static int DivideInto(const Pixel32* from, Pixel32* to, int count) {
        int done = 0;
        for (; done + kPixels <= count; done += kPixels) {
            const Words words = Load<Words>(from + done);
            Store(to + done, Divides(words & kAlphaByte) ? Divided(words) : words);
        }
        return done;
    }

    /// The plane's bytes as one number, to test a step of them at once.
    [[gnu::always_inline]] static uint64_t PlaneBits(const uint8_t* plane) {
        uint64_t bits = 0;
        std::memcpy(&bits, plane, kPixels);
        return bits;
    }

    /// Whether the plane's bytes change any alpha: 255 keeps every one, and a mask is mostly open.
    [[gnu::always_inline]] static bool Scales(const uint8_t* plane) {
        constexpr uint64_t kOpen = ~uint64_t{0} >> (64 - 8 * kPixels);
        return PlaneBits(plane) != kOpen;
    }

    /// One step of Scale.
    [[gnu::always_inline]] static Words Scaled(const uint8_t* plane, Words words) {
        // The upper halves of the lanes multiply by 0, which leaves them 0.
        const auto weights = reinterpret_cast<Shorts>(__builtin_convertvector(Load<Bytes>(plane), Words));
        const auto scaled = reinterpret_cast<Words>(Mul(weights, reinterpret_cast<Shorts>(words & kAlphaByte)));
        return (words & ~kAlphaByte) | scaled;
    }

    [[gnu::always_inline]] static int Scale(const uint8_t* plane, Pixel32* pixels, int count) {
        int done = 0;
        for (; done + kPixels <= count; done += kPixels) {
            if (Scales(plane + done))
                Store(pixels + done, Scaled(plane + done, Load<Words>(pixels + done)));
        }
        return done;
    }

    /// Add, Divide, Scale and Composite in registers, as LayPixels. Only the source's steps that were not all 0
    /// already are written.
    template <bool kDivide, PlaneUse kPlane, bool kAccumulate>
    [[gnu::always_inline]] static int Lay(Pixel32* source, uint8_t* plane, Pixel32* destination, int count) {
        int done = 0;
        for (; done + kPixels <= count; done += kPixels) {
            Words words = Load<Words>(source + done);
            if (!AnyBits(words))
                continue;  // most of a layer is empty
            Store(source + done, Words{});
            const Words alphas = words & kAlphaByte;
            if (!AnyBits(alphas))
                continue;  // nothing to add, divide, scale or lay
            if constexpr (kPlane == kAddToPlane)
                AddStep<true>(alphas, plane + done);
            if (kDivide && Divides(alphas))
                words = Divided(words);
            if (kPlane == kScaleByPlane && Scales(plane + done))
                words = Scaled(plane + done, words);
            CompositeStep<kAccumulate>(words, destination + done);
        }
        return done;
    }

    /// One step of Add, for alphas not all 0.
    template <bool kAdd>
    [[gnu::always_inline]] static void AddStep(Words alphas, uint8_t* plane) {
        const Bytes was = Load<Bytes>(plane);
        const Bytes alpha = AlphaBytes(alphas);
        // Stopping at 255 or 0, in the manner of AddBytes and SubtractBytes.
        if constexpr (kAdd)
            Store(plane, was + (alpha < ~was ? alpha : ~was));
        else
            Store(plane, was - (alpha < was ? alpha : was));
    }

    template <bool kAdd>
    [[gnu::always_inline]] static int Add(const Pixel32* pixels, uint8_t* plane, int count) {
        int done = 0;
        for (; done + kPixels <= count; done += kPixels) {
            const Words alphas = Load<Words>(pixels + done) & kAlphaByte;
            if (AnyBits(alphas))  // transparent pixels change nothing
                AddStep<kAdd>(alphas, plane + done);
        }
        return done;
    }
};

using Sse2Lanes = AlphaLanes<PixelQuad, ShortLanes, FloatLanes, IntLanes, Bytes4>;
using Avx2Lanes = AlphaLanes<Words8, Shorts16, Floats8, Ints8, Bytes8>;

template <bool kAccumulate>
PANELVIA_AVX2 int CompositeAvx2(const Pixel32* source, Pixel32* destination, int count) {
    return Avx2Lanes::Composite<kAccumulate>(source, destination, count);
}

PANELVIA_AVX2 int DivideAvx2(Pixel32* pixels, int count) {
    return Avx2Lanes::Divide(pixels, count);
}

PANELVIA_AVX2 int DivideIntoAvx2(const Pixel32* from, Pixel32* to, int count) {
    return Avx2Lanes::DivideInto(from, to, count);
}

PANELVIA_AVX2 int ScaleAvx2(const uint8_t* plane, Pixel32* pixels, int count) {
    return Avx2Lanes::Scale(plane, pixels, count);
}

template <bool kDivide, PlaneUse kPlane, bool kAccumulate>
PANELVIA_AVX2 int LayAvx2(Pixel32* source, uint8_t* plane, Pixel32* destination, int count) {
    return Avx2Lanes::Lay<kDivide, kPlane, kAccumulate>(source, plane, destination, count);
}

template <bool kDivide, PlaneUse kPlane, bool kAccumulate>
void LayRows(const QK_image& source, const QK_image* plane, const QK_image& destination) {
    const VectorLevel level = CurrentVectorLevel();
    const int width = destination.width;
    for (int row = 0; row < destination.height; ++row) {
        Pixel32* from = source.Row32(row);
        // Without a plane, the lanes are given the source's row in its place, which they do not touch.
        uint8_t* bytes = kPlane != kNoPlane ? plane->RowPtr(row) : reinterpret_cast<uint8_t*>(from);
        Pixel32* to = destination.Row32(row);
        int done = level == VectorLevel::kAvx2 ? LayAvx2<kDivide, kPlane, kAccumulate>(from, bytes, to, width) : 0;
        if (level != VectorLevel::kScalar)
            done += Sse2Lanes::Lay<kDivide, kPlane, kAccumulate>(from + done, bytes + done, to + done, width - done);
        LayPixels<kDivide, kPlane, kAccumulate>(from + done, bytes + done, to + done, width - done);
    }
}

template <bool kDivide, PlaneUse kPlane>
void LayRows(const QK_image& source, const QK_image* plane, const QK_image& destination, bool accumulate) {
    if (accumulate)
        LayRows<kDivide, kPlane, true>(source, plane, destination);
    else
        LayRows<kDivide, kPlane, false>(source, plane, destination);
}

template <PlaneUse kPlane>
void LayRows(const QK_image& source, const QK_image* plane, const QK_image& destination, bool divide, bool accumulate) {
    if (divide)
        LayRows<true, kPlane>(source, plane, destination, accumulate);
    else
        LayRows<false, kPlane>(source, plane, destination, accumulate);
}

template <bool kAdd>
PANELVIA_AVX2 int AddAvx2(const Pixel32* pixels, uint8_t* plane, int count) {
    return Avx2Lanes::Add<kAdd>(pixels, plane, count);
}

template <bool kAdd>
void AddRows(const QK_image& pixels, const QK_image& plane) {
    const VectorLevel level = CurrentVectorLevel();
    for (int row = 0; row < plane.height; ++row) {
        const Pixel32* from = pixels.Row32(row);
        uint8_t* to = plane.RowPtr(row);
        int done = level == VectorLevel::kAvx2 ? AddAvx2<kAdd>(from, to, plane.width) : 0;
        if (level != VectorLevel::kScalar)
            done += Sse2Lanes::Add<kAdd>(from + done, to + done, plane.width - done);
        AddPixels<kAdd>(from + done, to + done, plane.width - done);
    }
}

// Each row as wide vectors as the level allows, then narrower ones for what is left of it, then one pixel at a time.

template <bool kAccumulate>
void CompositeRows(const QK_image& source, const QK_image& destination, VectorLevel level) {
    const int width = destination.width;
    for (int row = 0; row < destination.height; ++row) {
        const Pixel32* from = source.Row32(row);
        Pixel32* to = destination.Row32(row);
        int done = level == VectorLevel::kAvx2 ? CompositeAvx2<kAccumulate>(from, to, width) : 0;
        if (level != VectorLevel::kScalar)
            done += Sse2Lanes::Composite<kAccumulate>(from + done, to + done, width - done);
        CompositePixels<kAccumulate>(from + done, to + done, width - done);
    }
}

}  // namespace

void CompositeImage(const QK_image& source, const QK_image& destination, bool accumulate) {
    if (accumulate)
        CompositeRows<true>(source, destination, CurrentVectorLevel());
    else
        CompositeRows<false>(source, destination, CurrentVectorLevel());
}

void DivideByAlpha(const QK_image& image) {
    const VectorLevel level = CurrentVectorLevel();
    for (int row = 0; row < image.height; ++row) {
        Pixel32* pixels = image.Row32(row);
        int done = level == VectorLevel::kAvx2 ? DivideAvx2(pixels, image.width) : 0;
        if (level != VectorLevel::kScalar)
            done += Sse2Lanes::Divide(pixels + done, image.width - done);
        DividePixels(pixels + done, image.width - done);
    }
}

void DivideRowByAlpha(const Pixel32* from, Pixel32* to, int count, VectorLevel level) {
    int done = level == VectorLevel::kAvx2 ? DivideIntoAvx2(from, to, count) : 0;
    if (level != VectorLevel::kScalar)
        done += Sse2Lanes::DivideInto(from + done, to + done, count - done);
    for (; done < count; ++done)
        to[done] = DividePixel(from[done]);
}

void ScaleAlphasByPlane(const QK_image& plane, const QK_image& pixels) {
    const VectorLevel level = CurrentVectorLevel();
    for (int row = 0; row < pixels.height; ++row) {
        const uint8_t* from = plane.RowPtr(row);
        Pixel32* to = pixels.Row32(row);
        int done = level == VectorLevel::kAvx2 ? ScaleAvx2(from, to, pixels.width) : 0;
        if (level != VectorLevel::kScalar)
            done += Sse2Lanes::Scale(from + done, to + done, pixels.width - done);
        ScalePixels(from + done, to + done, pixels.width - done);
    }
}

void LayImage(const QK_image& source, const QK_image* plane, bool addToPlane, const QK_image& destination, bool divide,
              bool accumulate) {
    if (!plane || !plane->IsValid())
        LayRows<kNoPlane>(source, nullptr, destination, divide, accumulate);
    else if (addToPlane)
        LayRows<kAddToPlane>(source, plane, destination, divide, accumulate);
    else
        LayRows<kScaleByPlane>(source, plane, destination, divide, accumulate);
}

void AddAlphasToPlane(const QK_image& pixels, const QK_image& plane) {
    AddRows<true>(pixels, plane);
}

void SubtractAlphasFromPlane(const QK_image& pixels, const QK_image& plane) {
    AddRows<false>(pixels, plane);
}
