#pragma once

#include <algorithm>
#include <cstring>

#include "archive/nio/input.h"
#include "archive/nio/output.h"

namespace nio {

/// An endless run of one fill byte.
class infinite_input : public input {
public:
    explicit infinite_input(char fill = 0) : fFill(fill) {}

protected:
    size_t _read(char* buffer, size_t n) override {
        std::memset(buffer, fFill, n);
        fDelivered += n;
        return n;
    }
    bool _seek(uint64_t position) override {
        fDelivered = position;
        return true;
    }

private:
    char fFill;
};

/// Discards what it is given but keeps the position and the size, as a file would.
class infinite_output : public output {
public:
    void write(const char*, size_t n) override {
        fAccepted += n;
        fSize = std::max(fSize, fAccepted);
    }
    bool seek(uint64_t position) override {
        fAccepted = position;
        fSize = std::max(fSize, fAccepted);
        return true;
    }
    int64_t size() const override { return int64_t(fSize); }
    bool resize(uint64_t size) override {
        fSize = size;
        fAccepted = std::min(fAccepted, fSize);
        return true;
    }

private:
    uint64_t fSize = 0;
};

}  // namespace nio
