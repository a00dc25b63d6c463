#pragma once

#include "gfx/font/bitmap_font_tables.h"

/// The tables of a QK_Font::BitmapID; any other value gives the first font's.
BitmapFontTables BuiltinFontTables(int id);
