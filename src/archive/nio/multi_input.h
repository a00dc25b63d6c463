#pragma once

#include "archive/nio/filter.h"

namespace nio {

/// Reads across a sequence of sources: when one runs dry, `next` attaches the following one.
class multi_input : public filter_input {
public:
    using filter_input::filter_input;

protected:
    /// Attaches the next source; false when there is none.
    virtual bool next() = 0;
    size_t _read(char* buffer, size_t n) override;
};

}  // namespace nio
