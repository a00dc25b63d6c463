/*
 * Maps each pixel of the window back to a fixed-point position in the source. The constructor sets
 * the steps between positions, and both drawing paths multiply them by coordinates of the whole
 * scaled picture, so a pixel's source does not depend on how the picture is cut into windows. The
 * nearest path copies pixels through a table of column offsets; the smooth path scales source rows
 * across, then mixes neighbouring ones downwards.
 */
#include "gfx/image/stretcher.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "gfx/image/pixel_loops.h"

namespace {

constexpr int kFractionBits = 16;

int64_t Step(int sourceSize, int scaledSize) {
    return static_cast<int64_t>(static_cast<float>(sourceSize) / static_cast<float>(scaledSize) * (1 << kFractionBits));
}

// The limit matters when a step rounded up in float carries the last positions past the final
// pixel.
int IndexAt(int64_t position, int size) {
    return static_cast<int>(std::min<int64_t>(position >> kFractionBits, size - 1));
}

/// The top byte of the fraction.
uint32_t WeightAt(int64_t position) {
    // Position 172032 is 2.625, which gives 0.625 * 256 = 160.
    return position >> (kFractionBits - 8) & 0xFF;
}

/// From `first` at weight 0 toward `second`. A transparent pixel never mixes into a visible one.
PixelQuad Interpolate(PixelQuad weights, PixelQuad first, PixelQuad second) {
    const auto firstIsClear = AlphasOf(first) == 0;
    const auto secondIsClear = AlphasOf(second) == 0;
    // Chosen per lane: where exactly one pixel is clear, the visible one is taken whole, whatever
    // the weight.
    const PixelQuad visible = firstIsClear ? second : first;
    return firstIsClear != secondIsClear ? visible : MixQuads(weights, second, first);
}

}  // namespace

// The smooth step spans one column less, so that the last positions still have a right-hand
// neighbour: 4 columns scaled to 8 step by 0.375 and end at 2.625, between columns 2 and 3.
Stretcher::Stretcher(const QK_image& source, int width, int height)
    : fSource(source),
      fColumnStep(Step(source.width, width)),
      fSmoothColumnStep(Step(source.width - 1, width)),
      fRowStep(Step(source.height, height)) {}

int Stretcher::SourceRow(int row) const {
    return IndexAt(row * fRowStep, fSource.height);
}

template <int kPixelBytes>
void Stretcher::CopyNearest(const QK_image& window, QK_Point origin) const {
    std::vector<size_t> offsets(window.width);
    for (int x = 0; x < window.width; ++x)
        offsets[x] = size_t{kPixelBytes} * IndexAt((origin.x + x) * fColumnStep, fSource.width);
    for (int y = 0; y < window.height; ++y) {
        const uint8_t* from = fSource.RowPtr(SourceRow(origin.y + y));
        uint8_t* to = window.RowPtr(y);
        for (size_t offset : offsets) {
            std::memcpy(to, from + offset, kPixelBytes);
            to += kPixelBytes;
        }
    }
}

void Stretcher::DrawNearest(const QK_image& window, QK_Point origin) const {
    switch (fSource.pixelBytes) {
        case 1: return CopyNearest<1>(window, origin);
        case 2: return CopyNearest<2>(window, origin);
        case 3: return CopyNearest<3>(window, origin);
        case 4: return CopyNearest<4>(window, origin);
    }
}

// `out` has room for a whole number of quads.
void Stretcher::InterpolateRow(int sourceRow, int firstColumn, int count, Pixel32* out) const {
    const Pixel32* row = fSource.Row32(sourceRow);
    const int width = fSource.width;
    const int64_t step = fSmoothColumnStep;
    int64_t position = firstColumn * step;
    for (int x = 0; x < count; x += kQuadPixels) {
        PixelQuad weights = {};
        PixelQuad left = {};
        PixelQuad right = {};
#pragma GCC unroll 4
        for (int lane = 0; lane < kQuadPixels; ++lane, position += step) {
            const int column = IndexAt(position, width);
            weights[lane] = WeightAt(position);
            left[lane] = row[column].Word();
            right[lane] = row[std::min(column + 1, width - 1)].Word();
        }
        StoreQuad(out + x, Interpolate(weights, left, right));
    }
}

void Stretcher::DrawSmooth(const QK_image& window, QK_Point origin, int firstRow, int lastRow) const {
    // The two source rows last used, already scaled across; an even row and an odd one.
    std::vector<Pixel32> scaledRows[2];
    int rowsHeld[2] = {-1, -1};
    const auto scaled = [&](int sourceRow) {
        // Neighbouring rows differ in parity, so scaling the row below cannot overwrite the one
        // `above` points to.
        std::vector<Pixel32>& pixels = scaledRows[sourceRow % 2];
        if (std::exchange(rowsHeld[sourceRow % 2], sourceRow) != sourceRow) {
            // Room for the last quad, which InterpolateRow writes whole and the mixing loop loads
            // whole.
            pixels.resize(window.width + kQuadPixels);
            InterpolateRow(sourceRow, origin.x, window.width, pixels.data());
        }
        return pixels.data();
    };

    for (int y = 0; y < window.height; ++y) {
        const int row = origin.y + y;
        const int sourceRow = SourceRow(row);
        const Pixel32* above = scaled(sourceRow);

        // The first row that falls on a source row shows it as it is; the following ones lean toward the next.
        const bool between = row > firstRow && SourceRow(row - 1) == sourceRow && SourceRow(lastRow) > sourceRow;
        Pixel32* to = window.Row32(y);
        // With 2 source rows scaled to 8 and no narrower limits, row 0 is copied, rows 1 to 3 mix
        // at weights 64, 128 and 192, and rows 4 to 7 copy source row 1, which has no next.
        if (!between) {
            std::copy_n(above, window.width, to);
            continue;
        }
        const Pixel32* below = scaled(sourceRow + 1);
        const PixelQuad weights = RepeatWord(WeightAt(row * fRowStep));
        for (int x = 0; x < window.width; x += kQuadPixels) {
            const PixelQuad mixed = Interpolate(weights, LoadQuad(above + x), LoadQuad(below + x));
            // A full store in the last quad could run past the window's row.
            if (x + kQuadPixels <= window.width)
                StoreQuad(to + x, mixed);
            else
                StoreQuad(to + x, mixed, window.width - x);
        }
    }
}
