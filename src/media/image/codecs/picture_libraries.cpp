#define PANELVIA_JPEG_LOADER
#define PANELVIA_PNG_LOADER
#include "media/image/codecs/jpeg_library.h"
#include "media/image/codecs/png_library.h"

namespace {

void FindPng(OpenedLibraries& libraries, PngFunctions& table, bool& found) {
    PANELVIA_PNG_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
}

void FindJpeg(OpenedLibraries& libraries, JpegFunctions& table, bool& found) {
    PANELVIA_JPEG_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
}

const LibraryTable<PngFunctions>& Png() {
    static const LibraryTable<PngFunctions> library({"libpng16.so.16"}, FindPng, "libpng");
    return library;
}

const LibraryTable<JpegFunctions>& Jpeg() {
    static const LibraryTable<JpegFunctions> library({"libjpeg.so.62"}, FindJpeg, "libjpeg");
    return library;
}

}  // namespace

bool LoadPngLibrary() {
    return Png().Load();
}

const PngFunctions& PngLibrary() {
    return Png().Get();
}

bool LoadJpegLibrary() {
    return Jpeg().Load();
}

const JpegFunctions& JpegLibrary() {
    return Jpeg().Get();
}
