#pragma once

// The skeleton of every blur: filter the rows, then the columns, one channel at a time. Four neighbouring lines go
// through a filter together, one in each lane of a vector.

#include <algorithm>
#include <vector>

#include "gfx/image/pixel_loops.h"

/// The value is the number of bytes of a pixel that are blurred; alpha is the first.
enum class BlurChannels { kAlpha = 1, kAll = 4 };

/// One channel along four lines, with room on both sides for the end values to repeat.
template <class Lanes>
class BlurLine {
public:
    /// Filters may read and write this far past what they need, to work on several positions at once.
    static constexpr int kSlack = 4;

    BlurLine(int length, int reach) : fLength(length), fReach(reach), fValues(length + 2 * reach + kSlack) {}

    /// Position 0; `reach` positions before it and after the end may be read too.
    Lanes* Values() { return fValues.data() + fReach; }

    void RepeatEnds() {
        std::fill_n(fValues.data(), fReach, Values()[0]);
        std::fill_n(Values() + fLength, fReach + kSlack, Values()[fLength - 1]);
    }

private:
    int fLength;
    int fReach;
    std::vector<Lanes> fValues;
};

/// The rows or the columns of an image.
struct ImageLines {
    uint8_t* bits;
    int count;
    int length;
    ptrdiff_t bytesBetweenLines;
    ptrdiff_t bytesBetweenPixels;

    /// Reads four lines from `firstLine` on; the last line stands in for missing ones.
    void Gather(int firstLine, PixelQuad* quads) const;
    void Scatter(int firstLine, const PixelQuad* quads) const;
};

/// A Filter has the type `Lanes`, the numbers `reach` and `kRepeats`, and `Apply(const Lanes* in, Lanes* out, length)`,
/// whose results are whole numbers from 0 to 255.
template <class Filter>
void FilterLines(const ImageLines& lines, BlurChannels channels, const Filter& filter) {
    using Lanes = typename Filter::Lanes;
    const int length = lines.length;
    std::vector<PixelQuad> storage(length);
    PixelQuad* quads = storage.data();
    BlurLine<Lanes> line(length, filter.reach);
    BlurLine<Lanes> filtered(length, filter.reach);

    for (int first = 0; first < lines.count; first += kQuadPixels) {
        lines.Gather(first, quads);
        // Blurring leaves an even line as it is, and most lines of a layer are empty.
        if (std::memcmp(quads, quads + 1, (length - 1) * sizeof(PixelQuad)) == 0)
            continue;

        for (int shift = 0; shift < 8 * static_cast<int>(channels); shift += 8) {
            Lanes* values = line.Values();
            for (int i = 0; i < length; ++i)
                values[i] = __builtin_convertvector(reinterpret_cast<IntLanes>(quads[i] >> shift & 0xFF), Lanes);
            for (int repeat = 0; repeat < Filter::kRepeats; ++repeat) {
                line.RepeatEnds();
                filter.Apply(line.Values(), filtered.Values(), length);
                std::swap(line, filtered);
            }
            values = line.Values();
            for (int i = 0; i < length; ++i) {
                const auto bytes = reinterpret_cast<PixelQuad>(__builtin_convertvector(values[i], IntLanes));
                quads[i] = (quads[i] & ~(0xFFu << shift)) | bytes << shift;
            }
        }
        lines.Scatter(first, quads);
    }
}

template <class Filter>
void BlurSeparably(const QK_image* image, BlurChannels channels, const Filter& filter) {
    if (!HasPixels32(image))
        return;
    FilterLines({image->bits, image->height, image->width, image->rowBytes, image->pixelBytes}, channels, filter);
    FilterLines({image->bits, image->width, image->height, image->pixelBytes, image->rowBytes}, channels, filter);
}
