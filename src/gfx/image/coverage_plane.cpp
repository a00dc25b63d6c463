#include "gfx/image/coverage_plane.h"

#include <cstring>

#include "gfx/image/alpha_math.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/vector_level.h"
#include "gfx/image/vector_memory.h"
#include "gfx/image/wide_lanes.h"

// The helpers that pass wide vectors by value are all inlined, so no call passes them in registers that the
// processor may lack, which is what this warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Vectors of plane bytes, of the 16-bit lanes they widen to, and of pixels cut into 32 or 16-bit lanes.
using Bytes4 = uint8_t __attribute__((vector_size(4)));
using Bytes8 = uint8_t __attribute__((vector_size(8)));
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Shorts32 = uint16_t __attribute__((vector_size(64)));
using Words4 = uint32_t __attribute__((vector_size(16)));
using PixelShorts8 = uint16_t __attribute__((vector_size(16)));
using PixelShorts16 = uint16_t __attribute__((vector_size(32)));

/// MulAlpha, lane by lane; both below 256.
template <class Vector>
[[gnu::always_inline]] inline Vector Mul(Vector alpha, Vector value) {
    const Vector product = alpha * value + 128;
    return (product + (product >> 8)) >> 8;
}

/// The plane's loops, written once over the width of their vectors; each returns how many bytes it did.
template <class Bytes, class Shorts>
struct CoverageLanes {
    static constexpr int kBytes = sizeof(Bytes);

    [[gnu::always_inline]] static Bytes Covered(Bytes plane, Bytes covers) {
        const auto wide = __builtin_convertvector(plane, Shorts);
        const auto cover = __builtin_convertvector(covers, Shorts);
        return __builtin_convertvector(cover + Mul<Shorts>(255 - cover, wide), Bytes);
    }

    [[gnu::always_inline]] static int Add(uint8_t* plane, const uint8_t* covers, int count) {
        int done = 0;
        for (; done + kBytes <= count; done += kBytes)
            Store(plane + done, Covered(Load<Bytes>(plane + done), Load<Bytes>(covers + done)));
        return done;
    }

    [[gnu::always_inline]] static int AddRun(uint8_t* plane, uint8_t cover, int count) {
        const Bytes covers = cover - Bytes{};
        int done = 0;
        for (; done + kBytes <= count; done += kBytes)
            Store(plane + done, Covered(Load<Bytes>(plane + done), covers));
        return done;
    }
};

/// The blit's loop over as many pixels a step as `Bytes` holds plane bytes; it returns how many pixels it did.
template <class Bytes, class Words, class PixelShorts>
struct BlitLanes {
    static constexpr int kPixels = sizeof(Bytes);
    static_assert(kPixels <= 8);

    /// The pixels mixed with `paint` (whose alpha byte is 255) at the weights of their plane bytes.
    [[gnu::always_inline]] static void Blit(const uint8_t* plane, Pixel32* pixels, unsigned alpha, Words paint) {
        Mix(Mul<Words>(__builtin_convertvector(Load<Bytes>(plane), Words), alpha - Words{}), pixels, paint);
    }

    /// The pixels mixed with `paint` at a weight of its own for each.
    [[gnu::always_inline]] static void Mix(Words weight, Pixel32* pixels, Words paint) {
        const auto both = reinterpret_cast<PixelShorts>(weight | weight << 16);
        const auto under = Load<PixelShorts>(pixels);
        const auto over = reinterpret_cast<PixelShorts>(paint);
        const PixelShorts rest = both ^ 0xFF;
        const PixelShorts even = MulAlphaLanes(both, over & 0xFF) + MulAlphaLanes(rest, under & 0xFF);
        const PixelShorts odd = MulAlphaLanes(both, over >> 8) + MulAlphaLanes(rest, under >> 8);
        Store(pixels, even | odd << 8);
    }

    [[gnu::always_inline]] static int Row(const uint8_t* plane, Pixel32* pixels, int count, rgb_color color) {
        const Words paint = (PackPixel32(color) | kAlphaBits) - Words{};
        int done = 0;
        for (; done + kPixels <= count; done += kPixels) {
            uint64_t any = 0;
            std::memcpy(&any, plane + done, kPixels);
            if (any != 0)
                Blit(plane + done, pixels + done, color.a, paint);
        }
        return done;
    }

    [[gnu::always_inline]] static int Run(Pixel32* pixels, int count, uint8_t cover, rgb_color color) {
        const Words paint = (PackPixel32(color) | kAlphaBits) - Words{};
        const unsigned alpha = MulAlpha(cover, color.a);
        const Words weight = alpha - Words{};
        int done = 0;
        if (alpha == 255) {
            // The inside of an opaque fill, most runs: the mix gives the paint itself, whatever lies under it.
            for (; done + kPixels <= count; done += kPixels)
                Store(pixels + done, paint);
            return done;
        }
        for (; done + kPixels <= count; done += kPixels)
            Mix(weight, pixels + done, paint);
        return done;
    }
};

constexpr int kCacheLine = 64;
constexpr int kPrefetchRows = 2;
/// The pixels of the narrowest vector loop: the 128-bit one's.
constexpr int kFewestBlitPixels = 4;

void BlitPixels(const uint8_t* plane, Pixel32* pixels, int count, rgb_color color) {
    const Pixel32 paint = Pixel32::FromWord(PackPixel32(color) | kAlphaBits);
    for (int x = 0; x < count; ++x) {
        if (plane[x] != 0)
            pixels[x] = MixPixels(MulAlpha(plane[x], color.a), paint, pixels[x]);
    }
}

// Each loop below does what it can at the thread's level and leaves the rest to the scalar code. What the widest
// vectors leave over goes through narrower ones first: a stroke's rows are a few dozen bytes, and their tails would
// otherwise be much of them.

/// The plane's loops at the widest vectors and then at each narrower one, for what the wider left over.
template <class... Lanes>
[[gnu::always_inline]] inline int AddInSteps(uint8_t* plane, const uint8_t* covers, int count) {
    int done = 0;
    ((done += Lanes::Add(plane + done, covers + done, count - done)), ...);
    return done;
}

template <class... Lanes>
[[gnu::always_inline]] inline int AddRunInSteps(uint8_t* plane, uint8_t cover, int count) {
    int done = 0;
    ((done += Lanes::AddRun(plane + done, cover, count - done)), ...);
    return done;
}

using CoverageLanes32 = CoverageLanes<Bytes32, Shorts32>;
using CoverageLanes16 = CoverageLanes<Bytes16, Shorts16>;
using CoverageLanes8 = CoverageLanes<Bytes8, PixelShorts8>;
using BlitLanes8 = BlitLanes<Bytes8, Words8, PixelShorts16>;
using BlitLanes4 = BlitLanes<Bytes4, Words4, PixelShorts8>;

PANELVIA_AVX2 int AddCoverageAvx2(uint8_t* plane, const uint8_t* covers, int count) {
    return AddInSteps<CoverageLanes32, CoverageLanes16, CoverageLanes8>(plane, covers, count);
}

PANELVIA_AVX2 int AddCoverageRunAvx2(uint8_t* plane, uint8_t cover, int count) {
    return AddRunInSteps<CoverageLanes32, CoverageLanes16, CoverageLanes8>(plane, cover, count);
}

/// The blit's loops likewise.
template <class... Lanes>
[[gnu::always_inline]] inline int BlitRowInSteps(const uint8_t* plane, Pixel32* pixels, int count, rgb_color color) {
    int done = 0;
    ((done += Lanes::Row(plane + done, pixels + done, count - done, color)), ...);
    return done;
}

template <class... Lanes>
[[gnu::always_inline]] inline int BlitRunInSteps(Pixel32* pixels, int count, uint8_t cover, rgb_color color) {
    int done = 0;
    ((done += Lanes::Run(pixels + done, count - done, cover, color)), ...);
    return done;
}

PANELVIA_AVX2 int BlitRowAvx2(const uint8_t* plane, Pixel32* pixels, int count, rgb_color color) {
    return BlitRowInSteps<BlitLanes8, BlitLanes4>(plane, pixels, count, color);
}

PANELVIA_AVX2 int BlitRunAvx2(Pixel32* pixels, int count, uint8_t cover, rgb_color color) {
    return BlitRunInSteps<BlitLanes8, BlitLanes4>(pixels, count, cover, color);
}

int AddCoverageVectors(uint8_t* plane, const uint8_t* covers, int count) {
    switch (CurrentVectorLevel()) {
        case VectorLevel::kAvx2: return AddCoverageAvx2(plane, covers, count);
        case VectorLevel::kSse2: return AddInSteps<CoverageLanes16, CoverageLanes8>(plane, covers, count);
        case VectorLevel::kScalar: break;
    }
    return 0;
}

int AddCoverageRunVectors(uint8_t* plane, uint8_t cover, int count) {
    switch (CurrentVectorLevel()) {
        case VectorLevel::kAvx2: return AddCoverageRunAvx2(plane, cover, count);
        case VectorLevel::kSse2: return AddRunInSteps<CoverageLanes16, CoverageLanes8>(plane, cover, count);
        case VectorLevel::kScalar: break;
    }
    return 0;
}

int BlitRowVectors(const uint8_t* plane, Pixel32* pixels, int count, rgb_color color) {
    switch (CurrentVectorLevel()) {
        case VectorLevel::kAvx2: return BlitRowAvx2(plane, pixels, count, color);
        case VectorLevel::kSse2: return BlitLanes4::Row(plane, pixels, count, color);
        case VectorLevel::kScalar: break;
    }
    return 0;
}

int BlitRunVectors(Pixel32* pixels, int count, uint8_t cover, rgb_color color) {
    switch (CurrentVectorLevel()) {
        case VectorLevel::kAvx2: return BlitRunAvx2(pixels, count, cover, color);
        case VectorLevel::kSse2: return BlitLanes4::Run(pixels, count, cover, color);
        case VectorLevel::kScalar: break;
    }
    return 0;
}

}  // namespace

void AddCoverage(uint8_t* plane, const uint8_t* covers, int count) {
    constexpr int kFewest = 16;  // what a shape's edge gives in a row, mostly, which vectors would not speed up
    for (int x = count < kFewest ? 0 : AddCoverageVectors(plane, covers, count); x < count; ++x)
        plane[x] = AlphaOver(covers[x], plane[x]);
}

void AddCoverageRun(uint8_t* plane, uint8_t cover, int count) {
    if (cover == 255) {
        std::memset(plane, 255, size_t(count));
        return;
    }
    for (int x = AddCoverageRunVectors(plane, cover, count); x < count; ++x)
        plane[x] = AlphaOver(cover, plane[x]);
}

void BlitCoveragePlane(const QK_image* plane, rgb_color color, const QK_image* target, int x, int y) {
    const Overlap overlap(plane, target, x, y);
    if (overlap.src.pixelBytes != 1 || !overlap.dst.Is32Bit())
        return;
    const int width = overlap.dst.width;
    for (int row = 0; row < overlap.dst.height; ++row) {
        const uint8_t* covers = overlap.src.RowPtr(row);
        Pixel32* pixels = overlap.dst.Row32(row);
        // Each row of a picture lies in a page of its own, where the processor's own prefetching starts afresh.
        if (row + kPrefetchRows < overlap.dst.height) {
            const uint8_t* ahead = overlap.dst.RowPtr(row + kPrefetchRows);
            for (int byte = 0; byte < width * 4; byte += kCacheLine)
                __builtin_prefetch(ahead + byte, 1);
        }
        BlitCoverageRow(covers, pixels, width, color);
    }
}

void BlitCoverageRow(const uint8_t* covers, Pixel32* pixels, int count, rgb_color color) {
    // A shape's edge gives a row a pixel or two, fewer than the narrowest vector takes.
    const int done = count < kFewestBlitPixels ? 0 : BlitRowVectors(covers, pixels, count, color);
    BlitPixels(covers + done, pixels + done, count - done, color);
}

void BlitCoverageRun(Pixel32* pixels, int count, uint8_t cover, rgb_color color) {
    if (cover == 0)
        return;
    const Pixel32 paint = Pixel32::FromWord(PackPixel32(color) | kAlphaBits);
    const unsigned weight = MulAlpha(cover, color.a);
    for (int x = count < kFewestBlitPixels ? 0 : BlitRunVectors(pixels, count, cover, color); x < count; ++x)
        pixels[x] = MixPixels(weight, paint, pixels[x]);
}

void MergeCoveragePlane(const QK_image* plane, const QK_image* buffer, int x, int y) {
    ForEachPixelPair<uint8_t, Pixel32>(Overlap(plane, buffer, x, y), [](uint8_t cover, Pixel32& pixel) {
        if (cover != 0)
            pixel = Pixel32::FromWord(cover * 0x01010101u + MulAlphaWord(255 - cover, pixel.Word()));
    });
}
