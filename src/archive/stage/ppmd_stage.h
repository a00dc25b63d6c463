#pragma once

#include <memory>

#include "archive/codec/ppmd_codec.h"
#include "archive/nio/transform_stage.h"

namespace ppmdi {

/// A compressing stage: what is written is modelled and range coded on a thread of its own into the sink.
class output : public nio::transform_output<compressor> {
public:
    output(nio::output& sink, int memory, int order, int restore_method) : nio::transform_output<compressor>(sink) {
        set_transform(std::make_unique<compressor>(pipe(), sink, memory, order, restore_method));
    }
};

/// A decompressing stage; the model's parameters come from the stream.
class input : public nio::transform_input<decompressor> {
public:
    /// `size`: the decoded size, when it is known for sure.
    explicit input(nio::input& source, uint64_t size = kUnknownSize)
        : nio::transform_input<decompressor>(source, size) {
        set_transform(std::make_unique<decompressor>(source, target()));
    }
};

}  // namespace ppmdi
