// Imploded data, with the literal tree and the large dictionary flags from the option byte.

#include "fuzz/targets/legacy_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    return DecodeArchiveStream<pk::implode_decoder>(data + 1, size - 1, LegacySize(data[0]), (data[0] & 1) != 0,
                                                    (data[0] & 2) != 0);
}
