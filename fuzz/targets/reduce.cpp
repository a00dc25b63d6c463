// Reduced data, with the compression factor 1 to 4 from the option byte.

#include "fuzz/targets/legacy_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    return DecodeArchiveStream<pk::reduce_decoder>(data + 1, size - 1, 1 + (data[0] & 3), LegacySize(data[0]));
}
