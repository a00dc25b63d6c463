// Shrunk data (LZW with partial clearing).

#include "fuzz/targets/legacy_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    return DecodeArchiveStream<pk::shrink_decoder>(data + 1, size - 1, uint64_t(size - 1), LegacySize(data[0]));
}
