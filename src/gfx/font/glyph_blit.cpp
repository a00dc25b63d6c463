/*
 * Lays a glyph's coverage over an image, with the glyph's top left corner at (x, y). Both entry
 * points go through ForEachCovered, which clips the glyph to the image and passes on only the
 * pixels with some coverage. BlitGlyph mixes the colour in by that coverage and, in a 32-bit
 * image, stores the coverage as the pixel's alpha; CompositeGlyph scales the colour's alpha by it
 * and composites over what is there.
 */
#include "gfx/font/glyph_blit.h"

#include <algorithm>

#include "gfx/font/qk_font.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

uint8_t ByteCoverage(const uint8_t* row, int column) {
    return row[column];
}

// The leftmost pixel is the highest bit of a byte: column 10 tests byte 1 with 0x80 >> 2, which is
// 0x20.
uint8_t BitCoverage(const uint8_t* row, int column) {
    return (row[column / 8] & (0x80 >> (column % 8))) ? 255 : 0;
}

/// Calls paint(pixel, coverage) for each pixel of the image that the glyph covers at all.
template <class Pixel, class Paint>
void ForEachCovered(const QK_image& glyph, const QK_image& image, int x, int y, bool mono, Paint paint) {
    // Dropping a glyph that lies wholly outside also bounds x and y, so that the negations and
    // differences below stay in range. With x = -3 the columns start at 3; with x = 95, a glyph 8
    // wide and an image 100 wide, they stop before 5.
    if (x >= image.width || y >= image.height || x <= -glyph.width || y <= -glyph.height)
        return;
    const int columns = std::min(glyph.width, image.width - x);
    const int rows = std::min(glyph.height, image.height - y);
    for (int row = std::max(0, -y); row < rows; ++row) {
        const uint8_t* source = glyph.RowPtr(row);
        Pixel* pixels = reinterpret_cast<Pixel*>(image.RowPtr(y + row));
        for (int column = std::max(0, -x); column < columns; ++column) {
            if (const uint8_t coverage = mono ? BitCoverage(source, column) : ByteCoverage(source, column))
                paint(pixels[x + column], coverage);
        }
    }
}

/// For the depths without alpha: `tint` mixes a colour into a pixel by the colour's alpha.
template <class Pixel, class Tint>
void TintCovered(const QK_image& glyph, const QK_image& image, int x, int y, rgb_color color, Pixel solid, Tint tint) {
    ForEachCovered<Pixel>(glyph, image, x, y, false, [&](Pixel& pixel, uint8_t coverage) {
        if (coverage == 255)
            pixel = solid;
        else
            tint(&pixel, rgb_color{color.r, color.g, color.b, coverage});
    });
}

}  // namespace

void QK_Font::BlitGlyph(const QK_image* glyph, const QK_image* image, int x, int y, const rgb_color& color, bool mono) {
    // One-bit glyphs go into 32-bit images alone, because TintCovered reads a glyph as one byte a
    // pixel.
    if (!glyph || !image || !glyph->IsValid() || !image->IsValid() || (mono && !image->Is32Bit()))
        return;
    switch (image->pixelBits) {
        case 32:
            ForEachCovered<Pixel32>(*glyph, *image, x, y, mono, [&](Pixel32& pixel, uint8_t coverage) {
                pixel = MixColors(coverage, Pixel32::FromColor(color), pixel);
                pixel.a = coverage;
            });
            break;
        case 16: TintCovered(*glyph, *image, x, y, color, PackPixel16(color), QK_ImageOps::TintPixel16); break;
        case 15: TintCovered(*glyph, *image, x, y, color, PackPixel15(color), QK_ImageOps::TintPixel15); break;
        case 8:
            TintCovered(*glyph, *image, x, y, color, QK_ColorOps::PackColor8(color),
                        [](uint8_t* pixel, rgb_color tint) { QK_ImageOps::TintPixel8(pixel, tint); });
            break;
    }
}

void CompositeGlyph(const QK_image& glyph, const QK_image& image, int x, int y, const rgb_color& color) {
    ForEachCovered<Pixel32>(glyph, image, x, y, false, [&](Pixel32& pixel, uint8_t coverage) {
        pixel = CompositeOver({MulAlpha(coverage, color.a), color.r, color.g, color.b}, pixel);
    });
}
