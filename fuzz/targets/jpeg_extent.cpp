// A JPEG file through the picture decoder's check that the file could hold the blocks its frame header claims, which
// it makes before FreeImage reads it.

#include "media/image/library/jpeg_extent.h"
#include "fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JpegClaimsMoreThanItHolds(InputFile("input.jpg", data, size).c_str());
    return 0;
}
