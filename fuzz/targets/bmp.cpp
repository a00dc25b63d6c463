// A BMP file through our own decoder.

#include "fuzz/targets/picture_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return DecodePicture(NewBMPRead, "input.bmp", data, size);
}
