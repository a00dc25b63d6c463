// A JPEG file through the decoder that runs in the program's own process.

#include "fuzz/targets/picture_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return DecodePicture(NewJPEGRead, "input.jpg", data, size);
}
