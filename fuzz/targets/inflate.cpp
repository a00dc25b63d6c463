// A deflate stream of a zip member through our own decompressor.

#include "archive/codec/deflate_decompressor.h"
#include "fuzz/targets/archive_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return DecodeArchiveStream<deflate::decompressor>(data, size, 15);
}
