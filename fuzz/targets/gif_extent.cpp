// A GIF file through the picture decoder's check that its first picture's data could hold the pixels its header
// claims, which it makes before FreeImage reads it.

#include "media/image/library/gif_extent.h"
#include "fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GifClaimsMoreThanItHolds(InputFile("input.gif", data, size).c_str());
    return 0;
}
