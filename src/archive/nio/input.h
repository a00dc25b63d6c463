#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nio {

/// A source of bytes. Bytes pushed back with `unread` are delivered again before the source's own.
class input {
public:
    input() = default;
    input(const input&) = delete;
    input& operator=(const input&) = delete;
    virtual ~input() = default;

    virtual void begin() {}
    virtual void end() {}
    /// The producer on the other side has ended normally.
    virtual void finish() {}
    /// Gives up: the other side of a pipe fails at its next call.
    virtual void abandon() {}
    /// Pushes `n` bytes back in front of the data not yet read.
    virtual void unread(const char* bytes, size_t n);
    /// The whole length in bytes, or -1 when unknown.
    virtual int64_t size() const { return -1; }

    /// Reads up to `n` bytes; fewer only at the end, 0 once the end is reached.
    size_t read(char* buffer, size_t n);
    /// Reads until `n` bytes or the end; returns the count read.
    size_t read_fully(char* buffer, size_t n);
    /// One byte as 0-255, or -1 at the end.
    int read_char();
    /// The position of the next byte delivered.
    int64_t tell() const;
    /// Moves to `position`; false when the source cannot seek. Pushed-back bytes are dropped on success.
    bool seek(uint64_t position);

protected:
    /// Reads up to `n` bytes from the source itself; 0 at the end.
    virtual size_t _read(char* buffer, size_t n) = 0;
    virtual int _read_char();
    virtual int64_t _tell() const { return int64_t(fDelivered); }
    virtual bool _seek(uint64_t) { return false; }
    /// Forgets the pushed-back bytes (after a seek).
    void drop_unread() { fBackEnd = fBackPos = 0; }
    bool has_unread() const { return fBackPos < fBackEnd; }

    uint64_t fDelivered = 0;  // bytes delivered by `_read`, the default position

private:
    std::vector<char> fBack;  // the pushed-back bytes live in [fBackPos, fBackEnd)
    size_t fBackEnd = 0;
    size_t fBackPos = 0;
    int64_t fBackBase = 0;  // the stream position of fBack[0]
};

}  // namespace nio
