#pragma once

#include <atomic>

#include "archive/basic/buffer.h"
#include "archive/nio/channel.h"
#include "archive/sys/event.h"

namespace nio {

/// A ring of fixed size that is an output on one thread's side and an input on another's. The ring holds at most
/// capacity - 1 bytes. Each side moves only its own position; the positions and flags are atomics, published with
/// release and read with acquire ordering.
class pipe : public channel {
public:
    /// `capacity` must be a power of two.
    explicit pipe(size_t capacity = 65536);

    /// Re-arms the pipe for the next item.
    void begin() override;
    /// The writing side has ended: the reader drains the rest and then sees the end.
    void end() override { finish(); }
    void finish() override;
    /// Either side gives up: both fail at their next call.
    void abandon() override;
    void write(const char* bytes, size_t n) override;
    void write_char(char byte) override { write(&byte, 1); }
    int64_t size() const override { return -1; }
    bool seek(uint64_t) override { return false; }
    bool finished() const { return fFinished.load(std::memory_order_acquire); }
    bool abandoned() const { return fAbandoned.load(std::memory_order_acquire); }

protected:
    size_t _read(char* buffer, size_t n) override;
    int _read_char() override;
    bool _seek(uint64_t) override { return false; }

private:
    size_t fCapacity;
    basic::buffer<char> fRing;
    std::atomic<size_t> fRead{0};
    std::atomic<size_t> fWrite{0};
    std::atomic<bool> fFinished{false};
    std::atomic<bool> fAbandoned{false};
    sys::event fData{true};   // the reader waits on it
    sys::event fSpace{true};  // the writer waits on it
};

}  // namespace nio
