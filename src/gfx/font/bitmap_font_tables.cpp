/*
 * Turns a FreeType face into a bitmap font held in one strip, and prints such a font as source
 * text. RasterizeFace goes over the codes twice: the first pass settles widths and offsets, and
 * with them the strip's size, and the second has CopyGlyph fill in the coverage. The data owns its
 * arrays, and Tables lends the view that BitmapFontSource takes.
 */
#include "gfx/font/bitmap_font_tables.h"

#include <algorithm>

#include "gfx/font/freetype_library.h"

namespace {

constexpr int kMissingGlyphWidth = 8;
constexpr int kValuesPerLine = 64;

uint8_t CoverageAt(const FT_Bitmap& bitmap, int x, int y) {
    const uint8_t* row = bitmap.buffer + y * bitmap.pitch;
    // A mono bitmap packs eight pixels to a byte, leftmost in the highest bit: x = 10 tests 0x20
    // in byte 1.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        return (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
    return row[x];
}

void CopyGlyph(FT_GlyphSlot glyph, int code, BitmapFontData& font) {
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int top = font.baseHeight - glyph->bitmap_top;
    const int rows = std::min<int>(bitmap.rows, font.height - top);
    // The width kept in the first pass bounds the copy, so no glyph runs into its neighbour's
    // columns.
    const int columns = std::min<int>(bitmap.width, font.width[code]);
    // A glyph taller than the baseline allows has a negative top: at -2, rows 0 and 1 would land
    // before the strip and are skipped.
    for (int y = std::max(0, -top); y < rows; ++y) {
        for (int x = 0; x < columns; ++x)
            font.strip[size_t(top + y) * font.stripWidth + font.offset[code] + x] = CoverageAt(bitmap, x, y);
    }
}

template <typename Value>
std::string ArraySource(const std::string& declaration, const Value* values, size_t count, bool wrap) {
    std::string text = declaration + "[] = {\n";
    for (size_t i = 0; i < count; ++i) {
        if (wrap && i > 0 && i % kValuesPerLine == 0)
            text += '\n';
        text += std::to_string(values[i]) + ", ";
    }
    return text + "\n};\n";
}

}  // namespace

// The pointers lead into this object's own arrays, so the view must not outlive it.
BitmapFontTables BitmapFontData::Tables() const {
    return {stripWidth, height, baseHeight, offset.data(), width.data(), advance.data(), bearing.data(), strip.data()};
}

BitmapFontData RasterizeFace(FT_Face face, int height, int baseHeight) {
    BitmapFontData font;
    font.height = std::max(height, 1);
    font.baseHeight = baseHeight;
    for (int code = 0; code < kBitmapGlyphCount; ++code) {
        font.offset[code] = font.stripWidth;
        // A code that fails to load keeps this width as a blank gap in the strip, with an advance
        // and bearing of 0.
        font.width[code] = kMissingGlyphWidth;
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) == 0) {
            // An empty bitmap still gets one column.
            font.width[code] = std::max<int>(face->glyph->bitmap.width, 1);
            // FreeType gives the advance in 64ths of a pixel: 640 becomes 10.
            font.advance[code] = int32_t(face->glyph->advance.x >> 6);
            font.bearing[code] = face->glyph->bitmap_left;
        }
        font.stripWidth += font.width[code];
    }

    // The new bytes are 0, so whatever CopyGlyph does not write stays uncovered.
    font.strip.resize(size_t(font.stripWidth) * font.height);
    for (int code = 0; code < kBitmapGlyphCount; ++code) {
        if (code != ' ' && FT_Load_Char(face, code, FT_LOAD_RENDER) == 0)
            CopyGlyph(face->glyph, code, font);
    }
    return font;
}

std::string BitmapFontSource(const BitmapFontTables& tables, const std::string& prefix) {
    const std::string integer = "int32\tk" + prefix;
    std::string text;
    text += integer + "fontWidth = " + std::to_string(tables.stripWidth) + ";\n";
    text += integer + "fontHeight = " + std::to_string(tables.height) + ";\n";
    text += integer + "fontBaseHeight = " + std::to_string(tables.baseHeight) + ";\n";
    text += ArraySource(integer + "charOffset", tables.offset, kBitmapGlyphCount, false);
    text += ArraySource(integer + "charWidth", tables.width, kBitmapGlyphCount, false);
    text += ArraySource(integer + "charAdvance", tables.advance, kBitmapGlyphCount, false);
    text += ArraySource(integer + "charDelta", tables.bearing, kBitmapGlyphCount, false);
    text += ArraySource("uint8\tk" + prefix + "fontBmp", tables.strip, size_t(tables.stripWidth) * tables.height, true);
    return text;
}
