#include "archive/nio/limited_input.h"

#include <algorithm>

#include "archive/nio/exception.h"

namespace nio {

limited_input::limited_input(input& source, uint64_t offset, int64_t length)
    : direct_input(source), fOffset(offset), fLength(length) {
    begin();
}

void limited_input::begin() {
    fPosition = uint64_t(fSource->tell()) - fOffset;
    fEnd = fLength < 0 ? UINT64_MAX : fPosition + uint64_t(fLength);
}

int64_t limited_input::size() const {
    int64_t whole = fSource->size();
    int64_t end = fEnd == UINT64_MAX ? INT64_MAX : int64_t(fEnd);
    if (whole < 0)
        return fLength < 0 ? -1 : end;
    return std::min(whole - int64_t(fOffset), end);
}

size_t limited_input::_read(char* buffer, size_t n) {
    if (fPosition >= fEnd)
        return 0;
    return direct_input::_read(buffer, size_t(std::min<uint64_t>(n, fEnd - fPosition)));
}

bool limited_input::_seek(uint64_t position) {
    if (position > fEnd)
        throw exception("seek cannot go beyond end of stream");
    if (!fSource->seek(position + fOffset))
        return false;
    fPosition = position;
    return true;
}

}  // namespace nio
