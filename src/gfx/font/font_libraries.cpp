#define PANELVIA_FONTCONFIG_LOADER
#define PANELVIA_FREETYPE_LOADER
#include "gfx/font/fontconfig_library.h"
#include "gfx/font/freetype_library.h"

namespace {

void FindFreeType(OpenedLibraries& libraries, FreeTypeFunctions& table, bool& found) {
    PANELVIA_FREETYPE_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
}

void FindFontconfig(OpenedLibraries& libraries, FontconfigFunctions& table, bool& found) {
    PANELVIA_FONTCONFIG_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
}

const LibraryTable<FreeTypeFunctions>& FreeType() {
    static const LibraryTable<FreeTypeFunctions> library({"libfreetype.so.6"}, FindFreeType, "FreeType");
    return library;
}

const LibraryTable<FontconfigFunctions>& Fontconfig() {
    static const LibraryTable<FontconfigFunctions> library({"libfontconfig.so.1"}, FindFontconfig, "Fontconfig");
    return library;
}

}  // namespace

bool LoadFreeTypeLibrary() {
    return FreeType().Load();
}

const FreeTypeFunctions& FreeTypeLibrary() {
    return FreeType().Get();
}

bool LoadFontconfigLibrary() {
    return Fontconfig().Load();
}

const FontconfigFunctions& FontconfigLibrary() {
    return Fontconfig().Get();
}
