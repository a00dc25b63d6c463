#pragma once

#include "archive/nio/input.h"
#include "archive/nio/output.h"

namespace nio {

/// Both an input and an output over one position: a file, a memory block, a pipe.
class channel : public input, public output {
public:
    // One set of life-cycle calls for both sides.
    void begin() override {}
    void end() override {}
    void finish() override {}
    void abandon() override {}
    int64_t size() const override { return -1; }
    int64_t tell() const override { return input::tell(); }
    bool seek(uint64_t position) override { return input::seek(position); }

protected:
    int64_t _tell() const override { return int64_t(fPosition); }

    uint64_t fPosition = 0;  // the common position of reading and writing
};

}  // namespace nio
