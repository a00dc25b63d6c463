#include "archive/nio/input.h"

#include <algorithm>
#include <cstring>

namespace nio {

void input::unread(const char* bytes, size_t n) {
    if (n == 0)
        return;
    if (has_unread() && fBackPos >= n) {
        fBackPos -= n;
        std::memcpy(fBack.data() + fBackPos, bytes, n);
        return;
    }
    // The pushed bytes, then those still unread.
    size_t pending = has_unread() ? fBackEnd - fBackPos : 0;
    int64_t position = tell();
    std::vector<char> grown(n + pending);
    std::memcpy(grown.data(), bytes, n);
    if (pending)
        std::memcpy(grown.data() + n, fBack.data() + fBackPos, pending);
    fBack.swap(grown);
    fBackPos = 0;
    fBackEnd = n + pending;
    fBackBase = position - int64_t(n);
}

size_t input::read(char* buffer, size_t n) {
    size_t done = 0;
    if (has_unread()) {
        done = std::min(n, fBackEnd - fBackPos);
        std::memcpy(buffer, fBack.data() + fBackPos, done);
        fBackPos += done;
        if (done == n)
            return done;
    }
    size_t got = _read(buffer + done, n - done);
    return done + got;
}

size_t input::read_fully(char* buffer, size_t n) {
    size_t done = 0;
    while (done < n) {
        size_t got = read(buffer + done, n - done);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

int input::read_char() {
    if (has_unread())
        return static_cast<unsigned char>(fBack[fBackPos++]);
    return _read_char();
}

int input::_read_char() {
    char byte;
    return _read(&byte, 1) == 1 ? static_cast<unsigned char>(byte) : -1;
}

int64_t input::tell() const {
    if (has_unread())
        return fBackBase + int64_t(fBackPos);
    return _tell();
}

bool input::seek(uint64_t position) {
    if (!_seek(position))
        return false;
    drop_unread();
    return true;
}

}  // namespace nio
