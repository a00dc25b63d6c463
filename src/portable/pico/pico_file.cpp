#include "portable/pico/pico_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_handle.h"
#include "portable/pico/pico_security.h"

struct pico_file {
    std::uint32_t _version;
    int _file;
    int _error;
};

namespace {

using pico_detail::Live;

constexpr int kInvalidFile = -1;
constexpr std::uint32_t kCopyPiece = 512;

bool Fail(pico_file* f) {
    f->_error = errno;
    return false;
}

int OpenNative(const char* path, int mode, mode_t permissions) {
    switch (mode) {
        case pico_file_read_only: return open(path, O_RDONLY | O_CLOEXEC);
        case pico_file_read_write: return open(path, O_RDWR | O_CLOEXEC);
        case pico_file_append: return open(path, O_RDWR | O_APPEND | O_CLOEXEC);
        case pico_file_open_always: {
            const int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
            return fd != kInvalidFile ? fd : open(path, O_RDWR | O_CLOEXEC);
        }
        case pico_file_create_or_empty: return open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, permissions);
        default: PICO_ASSERT(!"mode 0 to 4"); return kInvalidFile;
    }
}

bool OpenWith(pico_file* f, const char* path, int mode, mode_t permissions) {
    Live(f);
    PICO_ASSERT(path);
    PICO_ASSERT(f->_file == kInvalidFile);
    f->_file = OpenNative(path, mode, permissions);
    return f->_file != kInvalidFile || Fail(f);
}

bool SameFile(const char* a, const char* b) {
    struct stat first, second;
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Copies until the end of the source; a failed read or write ends it with false.
bool CopyContents(pico_file* from, pico_file* to) {
    char piece[kCopyPiece];
    for (;;) {
        std::uint32_t count = 0;
        from->_error = 0;
        if (!pico_file_read(from, piece, sizeof piece, &count))
            return from->_error == 0;
        if (!pico_file_write(to, piece, count))
            return false;
    }
}

}  // namespace

pico_file* pico_file_create() {
    auto* f = static_cast<pico_file*>(pico_memory_alloc(sizeof(pico_file)));
    if (f)
        *f = {pico_version, kInvalidFile, 0};
    return f;
}

void pico_file_destroy(pico_file* f) {
    if (!f)
        return;
    pico_file_close(f);
    f->_version = 0;
    pico_memory_free(f);
}

bool pico_file_open(pico_file* f, const char* path, int mode) {
    return OpenWith(f, path, mode, 0666);
}

bool pico_file_open_secure(pico_file* f, const char* path, pico_security* security) {
    return OpenWith(f, path, pico_file_create_or_empty, pico_security_get(security)) &&
           pico_security_file_set(security, path);
}

void pico_file_close(pico_file* f) {
    Live(f);
    if (f->_file == kInvalidFile)
        return;
    if (close(f->_file) != 0)
        f->_error = errno;
    f->_file = kInvalidFile;
}

bool pico_file_read(pico_file* f, void* buffer, std::uint32_t size, std::uint32_t* count) {
    Live(f);
    *count = 0;
    ssize_t got;
    do {
        got = read(f->_file, buffer, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return Fail(f);
    *count = std::uint32_t(got);
    return got > 0;
}

bool pico_file_write(pico_file* f, const void* data, std::uint32_t length) {
    Live(f);
    auto* bytes = static_cast<const char*>(data);
    while (length) {
        const ssize_t put = write(f->_file, bytes, length);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return Fail(f);
        bytes += put;
        length -= std::uint32_t(put);
    }
    return true;
}

bool pico_file_seek(pico_file* f, std::uint64_t offset) {
    return lseek(Live(f)->_file, off_t(offset), SEEK_SET) >= 0 || Fail(f);
}

bool pico_file_seek_end(pico_file* f) {
    return lseek(Live(f)->_file, 0, SEEK_END) >= 0 || Fail(f);
}

bool pico_file_truncate(pico_file* f) {
    const off_t position = lseek(Live(f)->_file, 0, SEEK_CUR);
    return (position >= 0 && ftruncate(f->_file, position) == 0) || Fail(f);
}

bool pico_file_length(pico_file* f, std::uint64_t* length) {
    Live(f);
    PICO_ASSERT(length);
    struct stat status;
    *length = 0;
    if (fstat(f->_file, &status) != 0)
        return Fail(f);
    *length = std::uint64_t(status.st_size);
    return true;
}

std::uint64_t pico_file_size(pico_file* f) {
    std::uint64_t length;
    pico_file_length(f, &length);
    return length;
}

bool pico_file_position(pico_file* f, std::uint64_t* position) {
    const off_t at = lseek(Live(f)->_file, 0, SEEK_CUR);
    *position = at < 0 ? 0 : std::uint64_t(at);
    return at >= 0 || Fail(f);
}

int pico_file_error(pico_file* f) {
    return Live(f)->_error;
}

int pico_file_handle_native_get(pico_file* f) {
    return Live(f)->_file;
}

pico_file* pico_file_duplicate(pico_file* f) {
    Live(f);
    pico_file* copy = pico_file_create();
    if (copy) {
        copy->_file = fcntl(f->_file, F_DUPFD_CLOEXEC, 0);
        if (copy->_file == kInvalidFile)
            Fail(f);
    }
    return copy;
}

bool pico_file_exists(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

bool pico_file_remove(const char* path) {
    return unlink(path) == 0;
}

bool pico_file_copy(const char* source, const char* destination) {
    // Opening the destination would empty the source when both are one file.
    if (SameFile(source, destination))
        return false;
    pico_file* from = pico_file_create();
    pico_file* to = pico_file_create();
    const bool ok = from && to && pico_file_open(from, source, pico_file_read_only) &&
                    pico_file_open(to, destination, pico_file_create_or_empty) && CopyContents(from, to);
    pico_file_destroy(from);
    pico_file_destroy(to);
    return ok;
}
