// Conversions between depths.

#include <algorithm>
#include <vector>

#include "base/math/numeric.h"
#include "base/math/seeded_random.h"
#include "gfx/image/median_cut.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/qk_palette.h"

namespace {

// Where a pixel can only be shown or not, it is shown from this alpha on.
constexpr uint8_t kHalfAlpha = 128;

/// A repeating run of offsets from 0 to 7, which is what dropping three bits loses. Every conversion sees the same.
class DitherNoise {
public:
    int Next() {
        // Filled on the first call and then shared by all objects; just the position belongs to
        // each one. A new object starts at offset 0, so equal input gives equal output.
        static const auto kOffsets = [] {
            std::array<uint8_t, kLength> offsets;
            SeededRandom random;
            std::ranges::generate(offsets, [&] { return static_cast<uint8_t>(random.Next() >> 28); });
            return offsets;
        }();
        return kOffsets[fPosition++ % kLength];
    }

    rgb_color AddTo(Pixel32 pixel) {
        // Braces evaluate left to right, so red, green and blue take three successive offsets in a
        // fixed order. Alpha gets no noise, which keeps later tests against it exact.
        return {ClampToByte(pixel.r + Next()), ClampToByte(pixel.g + Next()), ClampToByte(pixel.b + Next()), pixel.a};
    }

private:
    static constexpr size_t kLength = 370;

    size_t fPosition = 0;
};

template <class Pack>
void ConvertToWords(const Overlap& images, bool dither, Pack pack) {
    // One noise run spans the whole image instead of restarting at each row.
    DitherNoise noise;
    ForEachPixelPair<Pixel32, uint16_t>(
        images, [&](Pixel32 pixel, uint16_t& word) { word = pack(dither ? noise.AddTo(pixel) : pixel.Color()); });
}

uint8_t IndexOf(const QK_palette& palette, Pixel32 pixel) {
    return palette.IndexFromColor(pixel.r, pixel.g, pixel.b);
}

// Ints leave room for negative errors and for sums above 255.
IntLanes Widened(Pixel32 pixel) {
    return IntLanes{pixel.a, pixel.r, pixel.g, pixel.b};
}

Pixel32 Narrowed(IntLanes channels) {
    return PixelOf(__builtin_convertvector(channels, FloatLanes));
}

/// Floyd-Steinberg error diffusion. Pixels that lack a neighbour to pass their error to get noise instead.
void DiffuseErrors(const Overlap& images, const QK_palette& palette) {
    const int width = images.dst.width;
    // Errors waiting for the current row; errorsBelow gathers those for the next.
    std::vector<IntLanes> errors(width);
    std::vector<IntLanes> errorsBelow(width);
    DitherNoise noise;
    for (int y = 0; y < images.dst.height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel32 pixel = images.src.Row32(y)[x];
            // Leaving out the border keeps x - 1 and x + 1 inside the vectors below. Errors that
            // reach a border pixel are dropped.
            const bool atBorder = x == 0 || x == width - 1 || y == images.dst.height - 1;
            const Pixel32 wanted = Narrowed(atBorder ? Widened(pixel) + noise.Next() : Widened(pixel) + errors[x]);
            const uint8_t index = IndexOf(palette, wanted);
            // The pixel's original alpha decides, not the one with error added. Index 0 stands for
            // a hidden pixel.
            images.dst.RowPtr(y)[x] = pixel.a >= kHalfAlpha ? index : 0;
            if (atBorder)
                continue;
            // `wanted` already includes the errors received, so what is still unsettled travels
            // on. The alpha lane is carried too, but IndexOf reads just the colours.
            const IntLanes error = Widened(wanted) - Widened(Pixel32::FromWord(palette.colors[index]));
            // The shares are 7, 3, 5 and 1 sixteenths: an error of 16 splits into exactly those
            // numbers. The shift rounds down, so for an error of -10 this share is -70 >> 4 = -5.
            errors[x + 1] += error * 7 >> 4;
            errorsBelow[x - 1] += error * 3 >> 4;
            errorsBelow[x] += error * 5 >> 4;
            errorsBelow[x + 1] += error >> 4;
        }
        // The swap must come before the clearing, or the errors meant for the next row would be
        // lost.
        errors.swap(errorsBelow);
        std::ranges::fill(errorsBelow, IntLanes{});
    }
}

}  // namespace

void QK_ImageOps::Dither32To15(const QK_image* src, const QK_image* dst, bool dither) {
    constexpr uint16_t kAlphaBit = 0x8000;
    ConvertToWords(Overlap(src, dst), dither,
                   [](rgb_color color) { return PackPixel15(color) | (color.a >= kHalfAlpha ? kAlphaBit : 0); });
}

void QK_ImageOps::Dither32To16(const QK_image* src, const QK_image* dst, bool dither) {
    ConvertToWords(Overlap(src, dst), dither, PackPixel16);
}

void QK_ImageOps::Dither32To8(const QK_image* src, const QK_image* dst, bool dither, const QK_palette* palette) {
    const QK_palette& table = QK_Palette::OrSystem(palette);
    const Overlap images(src, dst);
    // Error diffusion needs palette colours to measure the error against. The plain path below
    // also has another cut-off: it shows pixels from kLeastVisibleAlpha on, where diffusion asks
    // for kHalfAlpha.
    if (dither && table.colors && images.src.Is32Bit() && images.dst.pixelBits == 8)
        return DiffuseErrors(images, table);
    ForEachPixelPair<Pixel32, uint8_t>(images, [&](Pixel32 pixel, uint8_t& index) {
        index = pixel.a < kLeastVisibleAlpha ? 0 : IndexOf(table, pixel);
    });
}

void QK_ImageOps::Dither8To32(const QK_image* src, const QK_image* dst, const QK_palette* palette) {
    // Without palette colours the destination is left as it was. The table is indexed unchecked,
    // so it needs an entry for each index the source uses.
    if (const uint32_t* colors = QK_Palette::OrSystem(palette).colors) {
        ForEachPixelPair<uint8_t, Pixel32>(
            Overlap(src, dst), [colors](uint8_t index, Pixel32& pixel) { pixel = Pixel32::FromWord(colors[index]); });
    }
}
