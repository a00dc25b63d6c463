#pragma once

#include <memory>

#include "archive/codec/bzip2_decompressor.h"
#include "archive/nio/transform_stage.h"

namespace bzip2 {

/// A decompressing stage: what is read was decoded from the source on a thread of its own.
class input : public nio::transform_input<decompressor> {
public:
    /// `size`: the decoded size, when it is known for sure.
    explicit input(nio::input& source, uint64_t size = kUnknownSize)
        : nio::transform_input<decompressor>(source, size) {
        set_transform(std::make_unique<decompressor>(source, target()));
    }
};

}  // namespace bzip2
