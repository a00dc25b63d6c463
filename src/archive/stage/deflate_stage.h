#pragma once

#include <memory>

#include "archive/codec/deflate_compressor.h"
#include "archive/codec/deflate_decompressor.h"
#include "archive/nio/transform_stage.h"

namespace deflate {

/// A compressing stage: what is written is deflated on a thread of its own into the sink.
class output : public nio::transform_output<compressor> {
public:
    /// `extent` is the window's size in bits: 15 for deflate, 16 for Deflate64.
    output(nio::output& sink, int extent, int level, bool zip) : nio::transform_output<compressor>(sink) {
        set_transform(std::make_unique<compressor>(pipe(), sink, extent, level, zip));
    }
};

/// A decompressing stage: what is read was inflated from the source on a thread of its own.
class input : public nio::transform_input<decompressor> {
public:
    /// `size`: the decoded size, when it is known for sure.
    input(nio::input& source, int extent, uint64_t size = kUnknownSize)
        : nio::transform_input<decompressor>(source, size) {
        set_transform(std::make_unique<decompressor>(source, target(), extent));
    }
};

}  // namespace deflate
