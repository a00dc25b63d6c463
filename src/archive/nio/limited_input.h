#pragma once

#include "archive/nio/filter.h"

namespace nio {

/// A window of the source: it starts at a fixed offset of the source and holds at most a fixed length (-1: no limit).
/// Positions are relative to the offset.
class limited_input : public direct_input {
public:
    limited_input(uint64_t offset, int64_t length) : fOffset(offset), fLength(length) {}
    limited_input(input& source, uint64_t offset, int64_t length);

    void begin() override;
    int64_t size() const override;

protected:
    size_t _read(char* buffer, size_t n) override;
    bool _seek(uint64_t position) override;

private:
    uint64_t fOffset;
    int64_t fLength;
    uint64_t fEnd = UINT64_MAX;  // the window's end, relative to the offset
};

}  // namespace nio
