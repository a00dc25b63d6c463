/*
 * Defines the loaders of libpng and libjpeg. PANELVIA_JPEG_LOADER must precede jpeg_library.h,
 * whose macros would otherwise replace the function names the loader lists.
 */
#define PANELVIA_JPEG_LOADER
#define PANELVIA_PNG_LOADER
#include "media/image/codecs/jpeg_library.h"
#include "media/image/codecs/png_library.h"

PANELVIA_LIBRARY_LOADER(PngFunctions, PANELVIA_PNG_FUNCTIONS, LoadPngLibrary, PngLibrary, "libpng", "libpng16.so.16")
PANELVIA_LIBRARY_LOADER(JpegFunctions, PANELVIA_JPEG_FUNCTIONS, LoadJpegLibrary, JpegLibrary, "libjpeg",
                        "libjpeg.so.62")
