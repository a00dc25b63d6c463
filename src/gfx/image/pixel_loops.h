#pragma once

// The loops that all pixel operations are made of. They do nothing for an image that is null, empty or not 32-bit.

#include <array>

#include "gfx/image/pixel_quad.h"
#include "gfx/image/qk_image.h"

inline bool HasPixels(const QK_image* image) {
    return image && image->IsValid();
}

inline bool HasPixels32(const QK_image* image) {
    return image && image->Is32Bit();
}

/// QK_ImageOps::CorrectBuiltin for an image that is handed over as a source.
void PrepareSource(const QK_image* src);

/// Two views of one size: the pixels that meet when `src` is placed at (x, y) of `dst`, at any depth.
struct Overlap {
    Overlap(const QK_image* source, const QK_image* destination, int x = 0, int y = 0);

    bool Is32Bit() const { return src.Is32Bit() && dst.Is32Bit(); }

    // Neither has any rows when the images do not meet.
    QK_image src;
    QK_image dst;
};

/// The part of an image that a w × h rectangle at (x, y) covers. Not normal when there is none.
QK_Rect CoveredRect(const QK_image& image, int x, int y, int w, int h);

/// Calls `visit(Pixel32&)` row by row.
template <class Visit>
void ForEachPixel(const QK_image* image, Visit visit) {
    if (!HasPixels32(image))
        return;
    const int width = image->width;
    for (int y = 0; y < image->height; ++y) {
        Pixel32* row = image->Row32(y);
        for (int x = 0; x < width; ++x)
            visit(row[x]);
    }
}

/// Calls `visit(const Source&, Destination&)` for each pair of pixels. The types must be the size of the pixels.
template <class Source, class Destination, class Visit>
void ForEachPixelPair(const Overlap& overlap, Visit visit) {
    if (overlap.src.pixelBytes != sizeof(Source) || overlap.dst.pixelBytes != sizeof(Destination))
        return;
    const int width = overlap.dst.width;
    for (int y = 0; y < overlap.dst.height; ++y) {
        const auto* from = reinterpret_cast<const Source*>(overlap.src.RowPtr(y));
        auto* to = reinterpret_cast<Destination*>(overlap.dst.RowPtr(y));
        for (int x = 0; x < width; ++x)
            visit(from[x], to[x]);
    }
}

/// Replaces the destination by `combine(source, destination)`, four pixels at a time.
template <class Combine>
[[gnu::flatten]] void CombineQuads(const Overlap& overlap, Combine combine) {
    if (!overlap.Is32Bit())
        return;
    const int rest = overlap.dst.width % kQuadPixels;
    const int whole = overlap.dst.width - rest;
    for (int y = 0; y < overlap.dst.height; ++y) {
        const Pixel32* from = overlap.src.Row32(y);
        Pixel32* to = overlap.dst.Row32(y);
#pragma GCC unroll 2
        for (int x = 0; x < whole; x += kQuadPixels)
            StoreQuad(to + x, combine(LoadQuad(from + x), LoadQuad(to + x)));
        if (rest > 0)
            StoreQuad(to + whole, combine(LoadQuad(from + whole, rest), LoadQuad(to + whole, rest)), rest);
    }
}

/// Replaces the pixels by `map(pixels)`, four at a time.
template <class Map>
void MapQuads(const QK_image* image, Map map) {
    CombineQuads(Overlap(image, image), [map](PixelQuad, PixelQuad pixels) { return map(pixels); });
}

/// A function of a byte, worked out beforehand.
using ByteTable = std::array<uint8_t, 256>;

template <class Function>
constexpr ByteTable MakeByteTable(Function function) {
    ByteTable table{};
    for (int value = 0; value < 256; ++value)
        table[value] = static_cast<uint8_t>(function(value));
    return table;
}

void MapAlphas(const QK_image* image, const ByteTable& table);
void MapColors(const QK_image* image, const ByteTable& table);
