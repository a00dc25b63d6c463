/*
 * Measures and draws text with a scalable installed font, borrowing missing characters from
 * others. Open finds the file and reads the metrics; after that Width, StartWidths and Draw all
 * run LayOut, so that measuring and drawing place glyphs alike. LayOut holds fLock while it fills
 * the glyph cache through GlyphFor, which in turn fills the file cache through SourceAt. Draw also
 * has CoverageOf render each glyph once for each quarter-pixel offset at which it appears.
 */
#include "gfx/font/native_face.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "gfx/font/freetype_library.h"
#include "gfx/font/glyph_blit.h"

#include <unicode/utf8.h>

namespace {

/// Light hinting sharpens rows and leaves columns, and so advances, alone.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
constexpr char32_t kReplacementCharacter = 0xFFFD;  ///< For each invalid sequence, as DecodeCodePoints gives it.

// Unhinted and fractional: at 16 pixels to the em, 1024 units of a 2048-unit em are 8 pixels.
float FontUnitsToPixels(FT_Face face, long fontUnits) {
    return static_cast<float>(fontUnits) * face->size->metrics.y_ppem / face->units_per_EM;
}

}  // namespace

NativeFace::NativeFace(std::string name, int pixelSize, int style)
    : fName(std::move(name)), fPixelSize(pixelSize), fStyle(style) {}

std::unique_ptr<NativeFace> NativeFace::Open(const std::string& name, int pixelSize, int style) {
    // FreeType takes the size unsigned, so a negative one would become huge. No lock is needed
    // until the face is returned, as no other thread can know it yet.
    std::unique_ptr<NativeFace> face(new NativeFace(name, std::max(pixelSize, 1), style));
    face->fMain = face->SourceAt(FindFont(name, style));
    if (!face->fMain)
        return nullptr;
    face->ReadMetrics();
    return face;
}

void NativeFace::ReadMetrics() {
    const FT_Face face = fMain->file.get();
    const float descender = FontUnitsToPixels(face, face->descender);
    fAscent = RoundToInt(FontUnitsToPixels(face, face->ascender));
    fDescent = RoundToInt(-descender);

    // The foot of the line lies (x-height + descender) below the given baseline. Widget layouts are tuned to this.
    if (FT_Load_Char(face, 'x', FT_LOAD_NO_SCALE) == 0) {
        // With an x-height of 8.6 and a descender of -3.4 pixels, the foot lies 5 below the given
        // baseline; fDescent is 3, so the glyphs move down by 2. If the load fails, they stay on
        // the given baseline.
        const float xHeight = FontUnitsToPixels(face, face->glyph->metrics.horiBearingY);
        fBaselineShift = TruncateToInt(xHeight + descender) - fDescent;
    }
}

const NativeFace::Source* NativeFace::SourceAt(const std::optional<FontLocation>& location) const {
    if (!location)
        return nullptr;
    // A file that cannot be used keeps its entry with a null file, so it is not opened again for
    // the next character. Map entries do not move and none is erased, so the returned pointer
    // lasts as long as this face.
    const auto [entry, isNew] = fSources.try_emplace({location->path, location->faceIndex});
    Source& source = entry->second;
    if (isNew) {
        source = {*location, OpenFreeTypeFile(location->path.c_str(), location->faceIndex)};
        if (source.file && (!FT_IS_SCALABLE(source.file) || FT_Set_Pixel_Sizes(source.file.get(), 0, fPixelSize) != 0))
            source.file.reset();
    }
    return source.file ? &source : nullptr;
}

NativeFace::Glyph& NativeFace::GlyphFor(char32_t character) const {
    // References into an unordered_map survive later insertions, so LayOut can hold a glyph while
    // it looks up the next one.
    const auto [entry, isNew] = fGlyphs.try_emplace(character);
    Glyph& glyph = entry->second;
    if (!isNew)
        return glyph;

    glyph.source = fMain;
    // Index 0 is the font's missing-glyph shape. It is what gets drawn, from the main font, when
    // no fallback can be opened.
    if (FT_Get_Char_Index(fMain->file.get(), character) == 0) {
        if (const Source* fallback = SourceAt(FindFallbackFont(fName, fStyle, character)))
            glyph.source = fallback;
    }
    const FT_Face face = glyph.source->file.get();
    glyph.index = FT_Get_Char_Index(face, character);
    FT_Fixed advance = 0;
    FT_Get_Advance(face, glyph.index, FT_LOAD_NO_SCALE, &advance);
    glyph.advance = FontUnitsToPixels(face, advance);
    return glyph;
}

float NativeFace::Kerning(const Glyph& left, const Glyph& right) const {
    const FT_Face face = left.source->file.get();
    FT_Vector kerning;
    // A glyph index means something only within its own file, so there is no kerning between a
    // borrowed glyph and its neighbour.
    if (left.source != right.source || FT_Get_Kerning(face, left.index, right.index, FT_KERNING_UNSCALED, &kerning))
        return 0;
    return FontUnitsToPixels(face, kerning.x);
}

const NativeFace::Coverage& NativeFace::CoverageOf(Glyph& glyph, int subpixel) {
    if (glyph.coverage[subpixel])
        return *glyph.coverage[subpixel];
    // Stored before rendering, so that a glyph that fails is remembered as an empty shape and not
    // tried again at each redraw.
    Coverage& coverage = glyph.coverage[subpixel].emplace(Coverage{});

    const FT_Face face = glyph.source->file.get();
    const FT_GlyphSlot slot = face->glyph;
    if (FT_Load_Glyph(face, glyph.index, kLoadFlags) != 0 || slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return coverage;
    // Bold and slant are imitated on the outline, and so before it is rendered. The advance comes
    // from GlyphFor and is not changed by them.
    if (glyph.source->location.needsBold)
        FT_GlyphSlot_Embolden(slot);
    if (glyph.source->location.needsSlant)
        FT_GlyphSlot_Oblique(slot);
    // Outlines are in 64ths of a pixel: subpixel 3 shifts by 3 * 64 / 4 = 48, three quarters of a
    // pixel.
    FT_Outline_Translate(&slot->outline, subpixel * 64 / kSubpixels, 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0)
        return coverage;

    // The slot's bitmap is overwritten by the face's next load, so it is copied. Rows are packed
    // without padding, which is why Draw gives the width as the row size.
    const FT_Bitmap& bitmap = slot->bitmap;
    coverage = {slot->bitmap_left, slot->bitmap_top, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), {}};
    for (int y = 0; y < coverage.height; ++y) {
        const uint8_t* row = bitmap.buffer + y * bitmap.pitch;
        coverage.bytes.insert(coverage.bytes.end(), row, row + coverage.width);
    }
    return coverage;
}

template <typename Place, typename Ended>
float NativeFace::LayOut(std::string_view text, Place place, Ended ended) const {
    // Held while `place` and `ended` run, so neither may call a method that locks again, such as
    // Width.
    std::lock_guard lock(fLock);
    float widest = 0;
    float pen = 0;
    int line = 0;
    const Glyph* previous = nullptr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t position = 0; position < text.size();) {
        UChar32 decoded;
        U8_NEXT(bytes, position, text.size(), decoded);
        const char32_t character = decoded < 0 ? kReplacementCharacter : static_cast<char32_t>(decoded);
        if (character >= ' ') {
            Glyph& glyph = GlyphFor(character);
            if (previous)
                pen += Kerning(*previous, glyph);
            place(glyph, pen, line);
            pen += glyph.advance;
            previous = &glyph;
        } else {
            previous = nullptr;
        }
        if (character == '\t')
            pen += kSpacesPerTab * GlyphFor(' ').advance;
        // Taken before a line break resets the pen, so that the finished line still counts.
        widest = std::max(widest, pen);
        if (character == '\n') {
            pen = 0;
            ++line;
        }
        ended(position, widest);
    }
    return widest;
}

int NativeFace::Width(std::string_view text) const {
    return TruncateToInt(LayOut(
        text, [](Glyph&, float, int) {}, [](size_t, float) {}));
}

std::vector<int> NativeFace::StartWidths(std::string_view text) const {
    // For "a" and a two-byte letter the four entries are 0, the width of "a", kInsideCharacter,
    // and the width of both.
    std::vector<int> widths(text.size() + 1, kInsideCharacter);
    widths[0] = 0;
    LayOut(
        text, [](Glyph&, float, int) {}, [&](size_t end, float widest) { widths[end] = TruncateToInt(widest); });
    return widths;
}

void NativeFace::Draw(const QK_image& image, std::string_view text, int x, int y, const rgb_color& color) const {
    if (!image.Is32Bit())
        return;
    const auto drawn = [&](Glyph& glyph, float pen, int line) {
        // A pen at 10.3 gives position 41: whole pixel 10 and quarter 1. Kerning can pull the pen
        // below zero, where the remainder would be a negative index, hence the lower bound.
        const int position = std::max(RoundToInt(pen * kSubpixels), 0);
        const Coverage& coverage = CoverageOf(glyph, position % kSubpixels);
        const QK_image shape = CoverageImage(coverage.bytes.data(), coverage.width, coverage.height, coverage.width);
        const int baseline = y + fBaselineShift + line * LineHeight();
        CompositeGlyph(shape, image, x + position / kSubpixels + coverage.left, baseline - coverage.top, color);
    };
    LayOut(text, drawn, [](size_t, float) {});
}
