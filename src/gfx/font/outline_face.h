#pragma once

#include <mutex>

#include "gfx/font/bitmap_font_tables.h"
#include "gfx/font/font_face.h"
#include "gfx/font/freetype_file.h"

/// A resizable font from one file, laid out on whole pixels. A text that is not valid UTF-8 counts as empty.
class OutlineFace : public FontFace {
public:
    explicit OutlineFace(FreeTypeFile file);

    int Ascent() const override;
    int LineHeight() const override;
    int Width(std::string_view text) const override;
    void Draw(const QK_image& image, std::string_view text, int x, int y, const rgb_color& color) const override;
    std::string Name() const override { return FaceName(fFile.get()); }

    void SetPixelSize(int pixels);
    void SetPointSize(int points, int dpi);
    void SetHeightCompensation(int pixels) { fHeightCompensation = pixels; }
    BitmapFontData Rasterize() const;
    FT_FaceRec_* Handle() const { return fFile.get(); }

private:
    int ScaledHeight(int fontUnits) const;

    FreeTypeFile fFile;
    int fHeightCompensation = 0;
    mutable std::mutex fLock;  ///< Held for every use of the face, which keeps its size and its last glyph.
};
