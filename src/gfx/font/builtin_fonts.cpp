/*
 * Gathers the font tables generated during the build into one array and hands out views of them by
 * index, without copying a glyph.
 */
#include "gfx/font/builtin_fonts.h"

#include <iterator>

namespace {

using int32 = const int32_t;
using uint8 = const uint8_t;

// Written during the build by tools/make_bitmap_fonts.cpp.
#include "builtin_font_tables.inc"

// The values are matched to BitmapFontTables by position, so their order must follow its members:
// charDelta fills bearing.
#define FONT_TABLES(name)                                                                                          \
    {                                                                                                              \
        k##name##fontWidth, k##name##fontHeight, k##name##fontBaseHeight, k##name##charOffset, k##name##charWidth, \
            k##name##charAdvance, k##name##charDelta, k##name##fontBmp                                             \
    }

// A font's place here is its id.
constexpr BitmapFontTables kFonts[] = {
    FONT_TABLES(RG), FONT_TABLES(BD), FONT_TABLES(IT), FONT_TABLES(RGLG), FONT_TABLES(BDLG), FONT_TABLES(ITLG),
};

}  // namespace

BitmapFontTables BuiltinFontTables(int id) {
    return kFonts[id >= 0 && id < std::ssize(kFonts) ? id : 0];
}
