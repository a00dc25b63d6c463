#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "gfx/font/font_catalog.h"
#include "gfx/font/font_face.h"
#include "gfx/font/freetype_file.h"

/// An interface font. Characters that the face lacks are borrowed from other installed fonts.
///
/// Glyphs keep their unhinted advances and stand on quarter pixels, so a text in the double-size companion is twice
/// as wide as it measures here. Widgets redraw the same few glyphs all the time, so they are rendered only once.
class NativeFace : public FontFace {
public:
    /// Null when no installed font has that name. `style` is a QK_Font::Style.
    static std::unique_ptr<NativeFace> Open(const std::string& name, int pixelSize, int style);

    int Ascent() const override { return fAscent; }
    int LineHeight() const override { return fAscent + fDescent; }
    int Width(std::string_view text) const override;
    std::vector<int> StartWidths(std::string_view text) const override;
    void Draw(const QK_image& image, std::string_view text, int x, int y, const rgb_color& color) const override;
    std::string Name() const override { return fName; }

private:
    static constexpr int kSubpixels = 4;

    struct Source {
        FontLocation location;
        FreeTypeFile file;
    };
    struct Coverage {
        int left = 0;  ///< From the pen.
        int top = 0;   ///< Above the baseline.
        int width = 0;
        int height = 0;
        std::vector<uint8_t> bytes;
    };
    struct Glyph {
        const Source* source;
        unsigned index;
        float advance;
        std::array<std::optional<Coverage>, kSubpixels> coverage;
    };

    NativeFace(std::string name, int pixelSize, int style);
    void ReadMetrics();
    const Source* SourceAt(const std::optional<FontLocation>& location) const;
    Glyph& GlyphFor(char32_t character) const;
    float Kerning(const Glyph& left, const Glyph& right) const;
    static const Coverage& CoverageOf(Glyph& glyph, int subpixel);
    /// Calls place(glyph, x, line) for each glyph and ended(end, widest) after each character, with the byte after it
    /// and the width of the widest line so far; returns the width of the widest line.
    template <typename Place, typename Ended>
    float LayOut(std::string_view text, Place place, Ended ended) const;

    std::string fName;
    int fPixelSize;
    int fStyle;
    int fAscent = 0;
    int fDescent = 0;
    int fBaselineShift = 0;
    const Source* fMain = nullptr;

    mutable std::mutex fLock;  ///< Guards the two caches and the faces in them.
    mutable std::map<std::pair<std::string, int>, Source> fSources;
    mutable std::unordered_map<char32_t, Glyph> fGlyphs;
};
