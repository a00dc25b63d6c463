// A Deflate64 stream, and the toolkit's own deflate stream that carries its window size.

#include "archive/codec/deflate_decompressor.h"
#include "fuzz/targets/archive_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeArchiveStream<deflate::decompressor>(data, size, 16);
    return DecodeArchiveStream<deflate::decompressor>(data, size, 0);
}
