#pragma once

#include "archive/basic/buffer.h"
#include "archive/nio/channel.h"

namespace nio {

template <bool Fixed>
class block;

/// A channel in memory over a buffer of fixed size: one position for reading and writing.
template <>
class block<true> : public channel, public basic::buffer<char> {
public:
    explicit block(size_t size) : basic::buffer<char>(size) {}

    void write(const char* bytes, size_t n) override;
    int64_t size() const override { return int64_t(basic::buffer<char>::size()); }
    bool resize(uint64_t size) override;

protected:
    size_t _read(char* buffer, size_t n) override;
    bool _seek(uint64_t position) override;
};

}  // namespace nio
