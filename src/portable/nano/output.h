#pragma once

#include <cstdint>

namespace nano {

/// Somewhere to write bytes. Each operation answers whether it succeeded.
class output {
public:
    virtual ~output() = default;

    virtual bool write(const void* data, std::uint32_t length) = 0;
    virtual bool write_char(char byte) { return write(&byte, 1); }
    virtual bool seek(std::uint32_t /*position*/) { return false; }
    virtual bool close() = 0;
};

}  // namespace nano
