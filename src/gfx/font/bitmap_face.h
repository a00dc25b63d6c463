#pragma once

#include <utility>

#include "gfx/font/bitmap_font_tables.h"
#include "gfx/font/font_face.h"

/// A font drawn from a strip of ready-made glyphs. It does not decode UTF-8: each byte is a glyph.
class BitmapFace : public FontFace {
public:
    explicit BitmapFace(const BitmapFontTables& tables) : fTables(tables) {}
    explicit BitmapFace(BitmapFontData data) : fData(std::move(data)), fTables(fData.Tables()) {}

    int Ascent() const override { return fTables.baseHeight; }
    int LineHeight() const override { return fTables.height; }
    int Width(std::string_view text) const override;
    std::vector<int> StartWidths(std::string_view text) const override;
    void Draw(const QK_image& image, std::string_view text, int x, int y, const rgb_color& color) const override;
    std::string Name() const override { return "Bitmap Font"; }

    const BitmapFontTables& Tables() const { return fTables; }

private:
    int Advance(unsigned char code) const;

    BitmapFontData fData;  ///< Empty for a built-in font.
    BitmapFontTables fTables;
};
