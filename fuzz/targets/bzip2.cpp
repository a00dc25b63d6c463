// Bzip2 streams through our own decoder.

#include "archive/codec/bzip2_decompressor.h"
#include "fuzz/targets/archive_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return DecodeArchiveStream<bzip2::decompressor>(data, size);
}
