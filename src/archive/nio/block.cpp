#include "archive/nio/block.h"

#include <algorithm>
#include <cstring>

#include "archive/nio/exception.h"

namespace nio {

void block<true>::write(const char* bytes, size_t n) {
    if (n > buffer::size() - fPosition)
        throw exception("buffer channel cannot write past the end of its buffer");
    if (n)
        std::memcpy(data() + fPosition, bytes, n);
    fPosition += n;
    fAccepted += n;
}

bool block<true>::resize(uint64_t size) {
    buffer::resize(size_t(size));
    if (fPosition >= size)
        fPosition = 0;
    drop_unread();
    return true;
}

size_t block<true>::_read(char* buffer, size_t n) {
    size_t piece = std::min<uint64_t>(n, buffer::size() - fPosition);
    if (piece)
        std::memcpy(buffer, data() + fPosition, piece);
    fPosition += piece;
    fDelivered += piece;
    return piece;
}

bool block<true>::_seek(uint64_t position) {
    if (position > buffer::size())
        throw exception("buffer channel cannot seek past the end of its buffer");
    fPosition = position;
    return true;
}

}  // namespace nio
