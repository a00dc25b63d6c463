#pragma once

// The legacy zip decoders take their sizes and options from the zip header: the first byte of the input stands in
// for them, the rest is the stream.

#include "archive/codec/legacy_decoders.h"
#include "fuzz/targets/archive_codec.h"

/// The uncompressed size the header would give: up to 64 KiB, picked by the option byte.
inline uint64_t LegacySize(uint8_t options) {
    return uint64_t(options) << 8;
}
