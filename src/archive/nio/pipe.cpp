/*
 * Moves bytes from one writing thread to one reading thread through a ring, without a lock: each
 * side copies first and then publishes its own position. A side that cannot go on waits on its
 * event. It is woken when the other side runs full or dry, or by finish or abandon, not after each
 * piece. Both loops check positions and flags again after a wait, so a stale signal costs just one
 * more pass.
 */
#include "archive/nio/pipe.h"

#include <algorithm>
#include <cstring>

#include "archive/nio/exception.h"

namespace nio {

namespace {

void move_bytes(char* to, const char* from, size_t n) {
    if (n > 3)
        std::memcpy(to, from, n);
    else
        for (size_t i = 0; i < n; ++i)
            to[i] = from[i];
}

}  // namespace

pipe::pipe(size_t capacity) : fCapacity(capacity) {
    if (capacity == 0 || (capacity & (capacity - 1)) != 0)
        throw basic::exception("pipe size must be a power of 2");
    fRing.reset(capacity);
    fSpace.set();
}

void pipe::begin() {
    fFinished.store(false, std::memory_order_release);
    fAbandoned.store(false, std::memory_order_release);
    fRead.store(0, std::memory_order_release);
    fWrite.store(0, std::memory_order_release);
    fData.reset();
    fSpace.set();
}

void pipe::finish() {
    // The flag is stored first, so that a side woken by the events below finds it set.
    fFinished.store(true, std::memory_order_release);
    fData.set();
    fSpace.set();
}

void pipe::abandon() {
    fAbandoned.store(true, std::memory_order_release);
    fData.set();
    fSpace.set();
}

void pipe::write(const char* bytes, size_t n) {
    const size_t mask = fCapacity - 1;
    while (n) {
        if (abandoned() || finished())
            throw basic::cancel_exception("writing to abandoned pipe");
        size_t r = fRead.load(std::memory_order_acquire);
        size_t w = fWrite.load(std::memory_order_relaxed);
        // One slot stays free, so that equal positions can only mean an empty ring. With capacity
        // 8, r = 2 and w = 5, the run to the end is 3; w then wraps to 0 and 2 - 0 - 1 = 1 more
        // fits, which makes 7 bytes with the 3 already held.
        size_t space = w < r ? r - w - 1 : fCapacity - w - (r == 0 ? 1 : 0);
        if (space == 0) {
            fData.set();
            fSpace.wait();
            continue;
        }
        size_t piece = std::min(n, space);
        move_bytes(fRing.data() + w, bytes, piece);
        fWrite.store((w + piece) & mask, std::memory_order_release);
        fAccepted += piece;
        bytes += piece;
        n -= piece;
    }
}

size_t pipe::_read(char* buffer, size_t n) {
    const size_t mask = fCapacity - 1;
    size_t done = 0;
    while (done < n) {
        // Checked before the ring is looked at, so bytes still held are not delivered after an
        // abandon.
        if (abandoned())
            throw basic::cancel_exception("reading from abandoned pipe");
        size_t w = fWrite.load(std::memory_order_acquire);
        size_t r = fRead.load(std::memory_order_relaxed);
        if (r == w) {
            if (finished()) {
                // The writer may have added bytes just before finishing.
                if (fWrite.load(std::memory_order_acquire) != r)
                    continue;
                break;
            }
            fSpace.set();
            fData.wait();
            continue;
        }
        size_t available = r <= w ? w - r : fCapacity - r;
        size_t piece = std::min(n - done, available);
        move_bytes(buffer + done, fRing.data() + r, piece);
        fRead.store((r + piece) & mask, std::memory_order_release);
        done += piece;
    }
    fDelivered += done;
    fPosition += done;
    return done;
}

int pipe::_read_char() {
    char byte;
    // Through unsigned char, a byte 0xFF comes out as 255 and stays distinct from the -1 for the
    // end.
    return _read(&byte, 1) == 1 ? static_cast<unsigned char>(byte) : -1;
}

}  // namespace nio
