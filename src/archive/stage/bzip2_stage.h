#pragma once

#include <memory>

#include "archive/codec/bzip2_decompressor.h"
#include "archive/nio/transform_stage.h"

namespace bzip2 {

/// A decompressing stage: what is read was decoded from the source on a thread of its own.
class input : public nio::transform_input<decompressor> {
public:
    explicit input(nio::input& source) : nio::transform_input<decompressor>(source) {
        set_transform(std::make_unique<decompressor>(source, pipe()));
    }
};

}  // namespace bzip2
