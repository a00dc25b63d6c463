#pragma once

#include <cstddef>
#include <cstdint>

namespace nio {

/// A sink of bytes.
class output {
public:
    output() = default;
    output(const output&) = delete;
    output& operator=(const output&) = delete;
    virtual ~output() = default;

    virtual void begin() {}
    /// Ends the data: a codec writes its last bytes, a buffer flushes.
    virtual void end() {}
    virtual void finish() {}
    virtual void abandon() {}
    virtual void write(const char* bytes, size_t n) = 0;
    virtual void write_char(char byte) { write(&byte, 1); }
    /// Hands buffered bytes to the sink.
    virtual void flush() {}
    /// Flushes this channel and every one below it.
    virtual void flush_through() { flush(); }
    /// The position of the next byte written.
    virtual int64_t tell() const { return int64_t(fAccepted); }
    /// Moves the position; false when the sink cannot seek.
    virtual bool seek(uint64_t) { return false; }
    virtual int64_t size() const { return int64_t(fAccepted); }
    /// Cuts or extends the data to `size` bytes; false when the sink cannot.
    virtual bool resize(uint64_t) { return false; }

protected:
    uint64_t fAccepted = 0;  // bytes accepted, the default position and size
};

}  // namespace nio
