// Data of the library compression method that zip numbers 10.

#include "fuzz/targets/legacy_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return DecodeArchiveStream<pk::dcl_decoder>(data, size);
}
