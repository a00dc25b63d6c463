/*
 * Lays out text with one FreeType face whose size can be changed at any time. Width and Draw share
 * LayOut, which loads one glyph after another into the face's only slot and lets the caller use it
 * before the next load. The size and that slot are shared state, so the methods that set or read
 * them take fLock, and the LayOut helper relies on its caller to hold it.
 */
#include "gfx/font/outline_face.h"

#include <algorithm>

#include "gfx/font/code_points.h"
#include "gfx/font/freetype_library.h"
#include "gfx/font/glyph_blit.h"
#include "gfx/font/qk_font.h"

namespace {

constexpr int kInitialPixelSize = 12;
constexpr int kUnscalableHeight = 12;

// Rounds down, also below zero: 200 becomes 3 and -10 becomes -1.
int WholePixels(FT_Pos fixed26Dot6) {
    return static_cast<int>(fixed26Dot6 >> 6);
}

/// Loads each glyph into the face's slot and calls place(pen) for it. Returns where the pen ends.
template <class Place>
int LayOut(FT_Face face, std::string_view text, FT_Int32 loadFlags, Place place) {
    bool valid = true;
    const std::u32string characters = DecodeCodePoints(CutAtCharacter(text, FontFace::kMaxTextBytes), &valid);
    // Checked before the first glyph, so an invalid text draws nothing and is not left half drawn.
    if (!valid)
        return 0;

    int pen = 0;
    FT_UInt previous = 0;
    for (const char32_t character : characters) {
        const FT_UInt glyph = FT_Get_Char_Index(face, character);
        FT_Vector kerning;
        // Index 0 stands for a missing glyph and takes no part in kerning.
        if (FT_HAS_KERNING(face) && previous && glyph &&
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning) == 0)
            pen += WholePixels(kerning.x);
        if (FT_Load_Glyph(face, glyph, loadFlags) != 0)
            continue;
        place(pen);
        pen += WholePixels(face->glyph->advance.x);
        previous = glyph;
    }
    return pen;
}

}  // namespace

OutlineFace::OutlineFace(FreeTypeFile file) : fFile(std::move(file)) {
    SetPixelSize(kInitialPixelSize);
}

void OutlineFace::SetPixelSize(int pixels) {
    std::lock_guard lock(fLock);
    FT_Set_Pixel_Sizes(Handle(), 0, std::max(pixels, 1));
}

void OutlineFace::SetPointSize(int points, int dpi) {
    std::lock_guard lock(fLock);
    // FreeType wants 64ths of a point: 12 points are 768, which at 96 dpi gives 16 pixels.
    const FT_F26Dot6 size = FT_F26Dot6{points} * 64;
    FT_Set_Char_Size(Handle(), size, size, dpi, dpi);
}

int OutlineFace::ScaledHeight(int fontUnits) const {
    std::lock_guard lock(fLock);
    if (!FT_IS_SCALABLE(fFile))
        return kUnscalableHeight;
    // The scale turns font units into 64ths of a pixel. At 16 pixels to a 2048-unit em, 1900 units
    // become 950, so 14 whole pixels, and a compensation of 1 makes 15.
    return WholePixels(FT_MulFix(fontUnits, fFile->size->metrics.y_scale)) + fHeightCompensation;
}

int OutlineFace::Ascent() const {
    return ScaledHeight(fFile->ascender);
}

int OutlineFace::LineHeight() const {
    return ScaledHeight(fFile->height);
}

int OutlineFace::Width(std::string_view text) const {
    std::lock_guard lock(fLock);
    return LayOut(Handle(), text, FT_LOAD_DEFAULT, [](int) {});
}

void OutlineFace::Draw(const QK_image& image, std::string_view text, int x, int y, const rgb_color& color) const {
    std::lock_guard lock(fLock);
    LayOut(Handle(), text, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT, [&](int pen) {
        const FT_GlyphSlot slot = fFile->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const QK_image glyph = CoverageImage(bitmap.buffer, bitmap.width, bitmap.rows, bitmap.pitch);
        // A strike with two or four bits a pixel has shorter rows than the blit would read.
        const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        if (mono || bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
            QK_Font::BlitGlyph(&glyph, &image, x + pen + slot->bitmap_left, y - slot->bitmap_top, color, mono);
    });
}

BitmapFontData OutlineFace::Rasterize() const {
    // Both heights lock fLock themselves, and a std::mutex cannot be locked twice by one thread,
    // so they are read before it is taken.
    const int height = LineHeight();
    const int baseHeight = Ascent();
    std::lock_guard lock(fLock);
    return RasterizeFace(Handle(), height, baseHeight);
}
