/*
 * Defines the loaders of FreeType and Fontconfig; both macros must precede the includes, or the
 * headers would rename the functions that the loaders list.
 */
#define PANELVIA_FONTCONFIG_LOADER
#define PANELVIA_FREETYPE_LOADER
#include "gfx/font/fontconfig_library.h"
#include "gfx/font/freetype_library.h"

PANELVIA_LIBRARY_LOADER(FreeTypeFunctions, PANELVIA_FREETYPE_FUNCTIONS, LoadFreeTypeLibrary, FreeTypeLibrary,
                        "FreeType", "libfreetype.so.6")
PANELVIA_LIBRARY_LOADER(FontconfigFunctions, PANELVIA_FONTCONFIG_FUNCTIONS, LoadFontconfigLibrary, FontconfigLibrary,
                        "Fontconfig", "libfontconfig.so.1")
