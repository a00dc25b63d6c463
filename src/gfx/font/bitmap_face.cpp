/*
 * Measures and draws text one byte at a time from a font's tables. Width, StartWidths and Draw all
 * step by Advance and count no byte past kMaxTextBytes, so a text's width is how far Draw moves
 * the pen.
 */
#include "gfx/font/bitmap_face.h"

#include "gfx/font/glyph_blit.h"
#include "gfx/font/qk_font.h"

int BitmapFace::Advance(unsigned char code) const {
    return code == '\t' ? kSpacesPerTab * fTables.advance[' '] : fTables.advance[code];
}

int BitmapFace::Width(std::string_view text) const {
    int width = 0;
    for (const unsigned char code : text.substr(0, kMaxTextBytes))
        width += Advance(code);
    return width;
}

std::vector<int> BitmapFace::StartWidths(std::string_view text) const {
    std::vector<int> widths(text.size() + 1);
    // Entry n is the width of the first n bytes: advances of 5 and 6 give 0, 5, 11.
    for (size_t end = 1; end <= text.size(); ++end)
        widths[end] = widths[end - 1] + (end <= kMaxTextBytes ? Advance(static_cast<unsigned char>(text[end - 1])) : 0);
    return widths;
}

void BitmapFace::Draw(const QK_image& image, std::string_view text, int x, int y, const rgb_color& color) const {
    for (const unsigned char code : text.substr(0, kMaxTextBytes)) {
        if (code != '\t') {
            const QK_image glyph = CoverageImage(fTables.strip + fTables.offset[code], fTables.width[code],
                                                 fTables.height, fTables.stripWidth);
            // The given y is the baseline, baseHeight rows below the glyph's top row.
            QK_Font::BlitGlyph(&glyph, &image, x + fTables.bearing[code], y - fTables.baseHeight, color, false);
        }
        x += Advance(code);
    }
}
