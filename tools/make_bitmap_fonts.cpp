// Renders the six built-in bitmap fonts during the build.
//
//     make_bitmap_fonts REGULAR.ttf BOLD.ttf OUTPUT

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "gfx/font/bitmap_font_tables.h"

namespace {

/// What widget layouts count on.
struct FontSize {
    int pixels;
    int height;
    int baseHeight;
    int spaceAdvance;
    int capitalAWidth;  ///< And its advance, in the regular face.
};

enum Look { kRegular, kBold, kItalic };

struct Recipe {
    const char* prefix;
    Look look;
    FontSize size;
    int stripWidth;
};

constexpr FontSize kSmall = {11, 15, 11, 4, 8};
constexpr FontSize kLarge = {13, 18, 13, 5, 9};
constexpr Recipe kRecipes[] = {
    {"RG", kRegular, kSmall, 1522},   {"BD", kBold, kSmall, 1689},   {"IT", kItalic, kSmall, 1768},
    {"RGLG", kRegular, kLarge, 1820}, {"BDLG", kBold, kLarge, 2011}, {"ITLG", kItalic, kLarge, 2048},
};

constexpr FT_Fixed kOne = 0x10000;
// In 16.16 fixed point this is about 0.2, so a point 10 pixels above the baseline moves 2 to the
// right.
constexpr FT_Fixed kItalicSlant = kOne / 5;

bool IsControlCode(int code) {
    return code < ' ' || (code >= 0x7F && code < 0xA0);
}

/// Gives the glyphs their final columns. Control codes are blank, and code 0 takes up the rest of the strip.
BitmapFontData Finish(const BitmapFontData& rendered, const Recipe& recipe) {
    // The original stays untouched, since the copying below still needs its offsets and widths.
    BitmapFontData font = rendered;
    font.advance[' '] = recipe.size.spaceAdvance;
    if (recipe.look == kRegular)
        font.width['A'] = font.advance['A'] = recipe.size.capitalAWidth;

    int used = 0;
    for (int code = 1; code < kBitmapGlyphCount; ++code) {
        if (IsControlCode(code))
            font.width[code] = 1;
        used += font.width[code];
    }
    // If the other glyphs use 1500 of 1522 columns, code 0 gets 22. If they use 1522 or more it
    // still gets 1, and the strip grows past the recipe's width.
    font.width[0] = std::max(recipe.stripWidth - used, 1);
    font.stripWidth = used + font.width[0];
    font.strip.assign(size_t(font.stripWidth) * font.height, 0);

    for (int code = 0, offset = 0; code < kBitmapGlyphCount; offset += font.width[code++]) {
        font.offset[code] = offset;
        if (IsControlCode(code)) {
            font.advance[code] = font.bearing[code] = 0;
            continue;
        }
        for (int y = 0; y < font.height; ++y) {
            // Each strip is stored row by row with its own width. A glyph made wider keeps blank
            // columns at its right, and one made narrower loses its rightmost ones.
            std::copy_n(&rendered.strip[y * rendered.stripWidth + rendered.offset[code]],
                        std::min(font.width[code], rendered.width[code]), &font.strip[y * font.stripWidth + offset]);
        }
    }
    return font;
}

}  // namespace

int main(int argc, char** argv) {
    FT_Library library;
    FT_Face regular;
    FT_Face bold;
    // The count is tested first, so no missing argument is read. FreeType returns 0 on success, so
    // any other result leads to the usage text.
    if (argc != 4 || FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &regular) ||
        FT_New_Face(library, argv[2], 0, &bold)) {
        std::fputs("usage: make_bitmap_fonts REGULAR.ttf BOLD.ttf OUTPUT\n", stderr);
        return 1;
    }

    std::ofstream output(argv[3]);
    for (const Recipe& recipe : kRecipes) {
        FT_Face face = recipe.look == kBold ? bold : regular;
        FT_Matrix slant = {kOne, recipe.look == kItalic ? kItalicSlant : 0, 0, kOne};
        // The transform stays with the face, and upright and italic share the regular one. It is
        // set in every round, or the slant of "IT" would carry over into "RGLG".
        FT_Set_Transform(face, &slant, nullptr);
        // A width of 0 means the same as the height.
        FT_Set_Pixel_Sizes(face, 0, recipe.size.pixels);
        const BitmapFontData font = Finish(RasterizeFace(face, recipe.size.height, recipe.size.baseHeight), recipe);
        output << BitmapFontSource(font.Tables(), recipe.prefix);
    }
    FT_Done_FreeType(library);
    // The stream remembers a failed open or write, so either one gives exit status 1 here.
    return output.flush() ? 0 : 1;
}
