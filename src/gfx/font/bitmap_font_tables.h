#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FT_FaceRec_;

constexpr int kBitmapGlyphCount = 256;

/// The tables of a bitmap font, which has a glyph for each byte value. A view: it owns nothing.
///
/// The glyphs stand side by side in one strip of coverage bytes.
struct BitmapFontTables {
    int stripWidth;
    int height;
    int baseHeight;  ///< Rows of the strip above the baseline.
    const int32_t* offset;
    const int32_t* width;
    const int32_t* advance;
    const int32_t* bearing;  ///< From the pen to the glyph's first column.
    const uint8_t* strip;
};

/// A bitmap font made at run time.
struct BitmapFontData {
    using GlyphTable = std::array<int32_t, kBitmapGlyphCount>;

    BitmapFontTables Tables() const;

    int stripWidth = 0;
    int height = 0;
    int baseHeight = 0;
    GlyphTable offset{};
    GlyphTable width{};
    GlyphTable advance{};
    GlyphTable bearing{};
    std::vector<uint8_t> strip;
};

/// Renders the codes 0 to 255 of a face at its current size. What reaches beyond `height` rows is cut off.
BitmapFontData RasterizeFace(FT_FaceRec_* face, int height, int baseHeight);

/// The tables as source text, their names beginning with "k" and `prefix`.
std::string BitmapFontSource(const BitmapFontTables& tables, const std::string& prefix);
