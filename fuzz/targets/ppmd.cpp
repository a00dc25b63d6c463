// A PPMd stream with its two-byte header of model parameters.

#include "archive/codec/ppmd_codec.h"
#include "fuzz/targets/archive_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return DecodeArchiveStream<ppmdi::decompressor>(data, size);
}
