#include "archive/nio/buffered_input.h"

#include <algorithm>
#include <cstring>

namespace nio {

void buffered_input::begin() {
    direct_input::begin();
    fStart = fPosition;
    fOffset = fFilled = 0;
}

bool buffered_input::refill() {
    size_t rest = fFilled - fOffset;
    std::memmove(fBuffer.data(), fBuffer.data() + fOffset, rest);
    fStart += fOffset;
    fOffset = 0;
    fFilled = rest;
    size_t got = fSource->read(fBuffer.data() + rest, fBuffer.size() - rest);
    fFilled += got;
    fDelivered += got;
    return got > 0;
}

size_t buffered_input::_read(char* buffer, size_t n) {
    if (n == 1) {
        int byte = _read_char();
        if (byte < 0)
            return 0;
        buffer[0] = char(byte);
        return 1;
    }
    size_t done = std::min(n, fFilled - fOffset);
    std::memcpy(buffer, fBuffer.data() + fOffset, done);
    fOffset += done;
    while (done < n) {
        size_t wanted = n - done;
        if (wanted < fBuffer.size() / 2) {
            if (!refill())
                break;
            size_t piece = std::min(wanted, fFilled - fOffset);
            std::memcpy(buffer + done, fBuffer.data() + fOffset, piece);
            fOffset += piece;
            done += piece;
        } else {
            // Straight from the source; the (empty) buffer moves past the bytes.
            size_t got = fSource->read(buffer + done, wanted);
            fDelivered += got;
            fStart += fFilled + got;
            fOffset = fFilled = 0;
            done += got;
            if (got == 0)
                break;
        }
    }
    fPosition = fStart + fOffset;
    return done;
}

int buffered_input::_read_char() {
    if (fOffset == fFilled && !refill())
        return -1;
    fPosition = fStart + fOffset + 1;
    return static_cast<unsigned char>(fBuffer[fOffset++]);
}

bool buffered_input::_seek(uint64_t position) {
    if (position == fStart + fOffset)
        return true;
    if (!fSource->seek(position))
        return false;
    fStart = fPosition = position;
    fOffset = fFilled = 0;
    return true;
}

buffered_output::buffered_output(output& sink, size_t capacity) : plain_output(sink), fBuffer(capacity) {
    fStart = uint64_t(sink.tell());
}

void buffered_output::attach(output& sink) {
    plain_output::attach(sink);
    fStart = uint64_t(sink.tell());
    fOffset = fFilled = 0;
}

void buffered_output::write(const char* bytes, size_t n) {
    while (n) {
        if (fOffset == fBuffer.size())
            flush();
        if (fOffset == 0 && n >= fBuffer.size()) {
            fSink->write(bytes, n);
            fStart += n;
            fAccepted += n;
            return;
        }
        size_t piece = std::min(n, fBuffer.size() - fOffset);
        std::memcpy(fBuffer.data() + fOffset, bytes, piece);
        fOffset += piece;
        fFilled = std::max(fFilled, fOffset);
        fAccepted += piece;
        bytes += piece;
        n -= piece;
    }
}

void buffered_output::write_char(char byte) {
    if (fOffset == fBuffer.size())
        flush();
    fBuffer[fOffset++] = byte;
    fFilled = std::max(fFilled, fOffset);
    ++fAccepted;
}

void buffered_output::flush() {
    if (fFilled == 0) {
        fStart += fOffset;
        fOffset = 0;
        return;
    }
    fSink->write(fBuffer.data(), fFilled);
    // The sink now stands at the end of the block; go back to the write position when it lies before.
    if (fOffset != fFilled)
        fSink->seek(fStart + fOffset);
    fStart += fOffset;
    fOffset = fFilled = 0;
}

bool buffered_output::seek(uint64_t position) {
    if (position >= fStart && position <= fStart + fFilled) {
        fOffset = size_t(position - fStart);
        return true;
    }
    flush();
    if (!fSink->seek(position))
        return false;
    fStart = position;
    return true;
}

int64_t buffered_output::size() const {
    return std::max(fSink->size(), int64_t(fStart + fFilled));
}

bool buffered_output::resize(uint64_t size) {
    flush();
    if (!fSink->resize(size))
        return false;
    fStart = uint64_t(fSink->tell());
    return true;
}

}  // namespace nio
