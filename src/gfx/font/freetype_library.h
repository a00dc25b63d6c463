#pragma once

// FreeType, and the libraries that it brings, are opened on first use, so that a job that draws no text does not load
// them. Its functions are called through a table, under their own names: this header follows FreeType's, and a new
// function goes into the list. Every face is opened by OpenFreeTypeFile, which loads the library first, so the other
// functions, which all work on a face, find it loaded.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include "base/util/opened_libraries.h"

// clang-format off
#define PANELVIA_FREETYPE_FUNCTIONS(X)                                                                                 \
    X(FT_Done_Face) X(FT_Done_FreeType) X(FT_Get_Advance) X(FT_Get_Char_Index) X(FT_Get_Kerning)                       \
    X(FT_GlyphSlot_Embolden) X(FT_GlyphSlot_Oblique) X(FT_Init_FreeType) X(FT_Load_Char) X(FT_Load_Glyph)             \
    X(FT_MulFix) X(FT_New_Face) X(FT_Outline_Translate) X(FT_Render_Glyph) X(FT_Set_Char_Size) X(FT_Set_Charmap)       \
    X(FT_Set_Pixel_Sizes)
// clang-format on

// FreeType's table.
PANELVIA_LIBRARY_FUNCTIONS(FreeTypeFunctions, PANELVIA_FREETYPE_FUNCTIONS, LoadFreeTypeLibrary, FreeTypeLibrary)

// The loader names the functions itself.
#ifndef PANELVIA_FREETYPE_LOADER
#define FT_Done_Face (FreeTypeLibrary().FT_Done_Face)
#define FT_Done_FreeType (FreeTypeLibrary().FT_Done_FreeType)
#define FT_Get_Advance (FreeTypeLibrary().FT_Get_Advance)
#define FT_Get_Char_Index (FreeTypeLibrary().FT_Get_Char_Index)
#define FT_Get_Kerning (FreeTypeLibrary().FT_Get_Kerning)
#define FT_GlyphSlot_Embolden (FreeTypeLibrary().FT_GlyphSlot_Embolden)
#define FT_GlyphSlot_Oblique (FreeTypeLibrary().FT_GlyphSlot_Oblique)
#define FT_Init_FreeType (FreeTypeLibrary().FT_Init_FreeType)
#define FT_Load_Char (FreeTypeLibrary().FT_Load_Char)
#define FT_Load_Glyph (FreeTypeLibrary().FT_Load_Glyph)
#define FT_MulFix (FreeTypeLibrary().FT_MulFix)
#define FT_New_Face (FreeTypeLibrary().FT_New_Face)
#define FT_Outline_Translate (FreeTypeLibrary().FT_Outline_Translate)
#define FT_Render_Glyph (FreeTypeLibrary().FT_Render_Glyph)
#define FT_Set_Char_Size (FreeTypeLibrary().FT_Set_Char_Size)
#define FT_Set_Charmap (FreeTypeLibrary().FT_Set_Charmap)
#define FT_Set_Pixel_Sizes (FreeTypeLibrary().FT_Set_Pixel_Sizes)
#endif
