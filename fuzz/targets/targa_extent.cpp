// A Targa file through the picture decoder's check that it holds the pixels its header claims, which it makes before
// FreeImage reads it.

#include "media/image/library/targa_extent.h"
#include "fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TargaEndsBeforeItsPicture(InputFile("input.tga", data, size).c_str());
    return 0;
}
