#include "archive/fs/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <tuple>

#include "archive/fs/filesystem_exception.h"
#include "archive/fs/paths.h"
#include "archive/fs/random_name.h"

namespace fs {

file::file(std::string path, int kind) : fPath(std::move(path)) {
    _open(fPath, kind);
}

file::~file() {
    close();
}

int file::_open(const std::string& path, int kind) {
    int flags;
    switch (kind) {
        case kNone: return -1;
        case kRead: flags = O_RDONLY; break;
        case kReadWrite: flags = O_RDWR; break;
        case kCreateNew: flags = O_WRONLY | O_CREAT | O_EXCL; break;
        case kReplace: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
        default: throw nio::exception("unknown file open mode");
    }
    close();
    fSidecar = false;
    fFd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fFd == -1 && (kind == kRead || kind == kReadWrite))
        throw filesystem_exception("cannot open file", path);
    fPosition = 0;
    drop_unread();
    return fFd;
}

int file::open() {
    fAppleDouble = false;
    return _open(fPath, kRead);
}

int file::open_rw() {
    fAppleDouble = false;
    return _open(fPath, kReadWrite);
}

bool file::create(bool overwrite) {
    create_parents(fPath);
    fAppleDouble = false;
    int kind = overwrite ? kReplace : kCreateNew;
    if (_open(fPath, kind) != -1)
        return false;
    return _create_another(kind);
}

bool file::_create_another(int kind) {
    int error = errno;
    std::string old = fPath;
    std::string renamed = normalize(fPath);
    if (renamed == old || _open(renamed, kind) == -1)
        throw filesystem_exception("cannot create", old, renamed == old ? error : 0);
    fPath = renamed;
    return true;
}

void file::create_temp(const std::string& folder, const std::string& becomes) {
    // A random name: a name made from the clock could be guessed and taken first in a shared folder.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = folder + "/" + random_name();
        if (_open(candidate, kCreateNew) != -1) {
            fPath = candidate;
            fShown = becomes;
            return;
        }
        if (errno != EEXIST)
            throw filesystem_exception("cannot create", becomes.empty() ? candidate : becomes);
    }
    throw filesystem_exception("cannot create", becomes.empty() ? folder : becomes, EEXIST);
}

namespace appledouble {

std::string header() {
    std::string bytes;
    auto put = [&](uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
            bytes += char((value >> (8 * i)) & 0xFF);
    };
    put(kMagic, 4);
    put(kVersion, 4);
    bytes.append(16, '\0');
    put(2, 2);
    put(kFinderInfoId, 4), put(kFinderInfoOffset, 4), put(kFinderInfoSize, 4);
    put(kResourceForkId, 4), put(kForkOffset, 4), put(0, 4);
    return bytes;
}

}  // namespace appledouble

std::string file::open_name() const {
    return fSidecar ? ufs_name(shown()) : shown();
}

void file::make_appledouble() {
    fDataOffset = appledouble::kForkOffset;
    fAppleDouble = true;
}

int file::open_rsrc() {
    _open(ufs_name(fPath), kRead);
    fSidecar = true;
    fAppleDouble = false;
    fDataOffset = appledouble::kForkOffset;
    _seek(0);
    return fFd;
}

int file::open_rsrc_rw() {
    _open(ufs_name(fPath), kReadWrite);
    fSidecar = true;
    fDataOffset = appledouble::kForkOffset;
    fAppleDouble = true;
    _seek(0);
    return fFd;
}

bool file::create_rsrc(bool, bool overwrite) {
    create_parents(fPath);
    std::string sidecar = ufs_name(fPath);
    if (_open(sidecar, overwrite ? kReplace : kCreateNew) == -1)
        throw filesystem_exception("cannot create", sidecar);
    fSidecar = true;
    std::string start = appledouble::header() + std::string(appledouble::kFinderInfoSize, '\0');
    fDataOffset = 0;
    write(start.data(), start.size());
    make_appledouble();
    return false;
}

void file::open_ntfs() {
    throw nio::exception("unknown file open mode");
}

void file::open_ntfs_w() {
    throw nio::exception("unknown file open mode");
}

void file::close() {
    if (fFd == -1)
        return;
    // Closing without asking has no one to tell: a caller that must know closes with close_written.
    std::ignore = _record_fork_length();
    ::close(fFd);
    fFd = -1;
}

void file::close_written(bool to_disk) {
    if (fFd == -1)
        return;
    const int length_error = _record_fork_length();
    // A file system that has no flush (a pipe, a device) has nothing to lose by it.
    const bool flushed = !to_disk || ::fsync(fFd) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int flush_error = flushed ? 0 : errno;
    const bool closed = ::close(fFd) == 0;
    const int close_error = closed ? 0 : errno;
    fFd = -1;
    // A sidecar whose header keeps the old length hides the fork, or part of it, from every reader.
    if (length_error)
        throw filesystem_exception("cannot write", ufs_name(shown()), length_error);
    if (!flushed || !closed)
        throw filesystem_exception("cannot write", open_name(), flushed ? close_error : flush_error);
}

int file::_record_fork_length() {
    if (!fAppleDouble)
        return 0;
    fAppleDouble = false;
    struct stat status;
    if (::fstat(fFd, &status) != 0)
        return errno;
    const uint64_t length = uint64_t(std::max<off_t>(status.st_size - off_t(fDataOffset), 0));
    // The header has four bytes for it: a longer fork would be recorded as its length less a multiple of 4 GiB.
    if (length > UINT32_MAX)
        return EFBIG;
    unsigned char field[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    const ssize_t put = ::pwrite(fFd, field, 4, off_t(appledouble::kForkLengthAt));
    return put == 4 ? 0 : put < 0 ? errno : ENOSPC;
}

void flush_folder(const std::string& folder) {
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor == -1)
        return;
    std::ignore = ::fsync(descriptor);
    ::close(descriptor);
}

bool file::move(const std::string& to) const {
    return ::rename(fPath.c_str(), to.c_str()) == 0;
}

bool file::copy(const std::string& to) const {
    try {
        return copy_contents(fPath, to, kCreateNew);
    } catch (const basic::exception&) {
        return false;
    }
}

namespace {

/// The file that replacing `path` writes: the end of its links, as writing through them reaches it.
std::string ReplacedFile(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : path;
}

}  // namespace

bool copy_contents(const std::string& from, const std::string& to, int kind) {
    file source(from, file::kRead);
    // A new file is written under its name and removed when the copy fails; a file that is there already is replaced
    // by a sibling only once the copy is whole, so that a failed copy leaves either the old file or none.
    // A file that may not be written stays as it is, as opening it to write leaves it; what is no plain file, such as
    // a pipe or a device, is written into where it stands, and stays there whatever befalls the copy.
    struct stat existing;
    const bool there = kind == file::kReplace && ::stat(to.c_str(), &existing) == 0;
    if (there && (S_ISDIR(existing.st_mode) || (S_ISREG(existing.st_mode) && ::access(to.c_str(), W_OK) != 0)))
        return false;
    const bool replacing = there && S_ISREG(existing.st_mode);
    const std::string destination = replacing ? ReplacedFile(to) : to;
    file target;
    if (replacing)
        target.create_temp(folder_part(destination).empty() ? "." : folder_part(destination), to);
    else if (target._open(to, kind) == -1)
        return false;
    else
        target.set_path(to);
    try {
        char buffer[65536];
        while (size_t n = source.read(buffer, sizeof buffer))
            target.write(buffer, n);
        if (replacing)
            std::ignore = ::fchmod(target.descriptor(), existing.st_mode & 07777);
        // A close may be the first to report that the bytes did not reach the disk; a file about to replace another
        // goes to the disk first, so that a crash leaves the one or the other whole.
        target.close_written(replacing);
        if (replacing && ::rename(target.path().c_str(), destination.c_str()) != 0)
            throw filesystem_exception("cannot write", to);
    } catch (...) {
        target.close();
        if (!there || replacing)
            ::unlink(target.path().c_str());
        throw;
    }
    if (replacing)
        flush_folder(folder_part(destination));
    return true;
}

void file::unlink(bool raise) {
    if (::unlink(fPath.c_str()) != 0) {
        // The sidecar stays with a file that stays.
        if (raise)
            throw filesystem_exception("cannot delete", shown());
        return;
    }
    std::string sidecar = ufs_name(fPath);
    struct stat status;
    if (::lstat(sidecar.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
        ::unlink(sidecar.c_str());
}

bool file::console() const {
    return fFd != -1 && ::isatty(fFd);
}

size_t file::_read(char* buffer, size_t n) {
    if (n == 0)
        return 0;
    ssize_t got;
    do
        got = ::read(fFd, buffer, n);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw filesystem_exception("cannot read", open_name());
    fPosition += size_t(got);
    fDelivered += size_t(got);
    return size_t(got);
}

void file::write(const char* bytes, size_t n) {
    while (n) {
        ssize_t put = ::write(fFd, bytes, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            throw filesystem_exception("cannot write", open_name(), put == 0 ? ENOSPC : 0);
        bytes += put;
        n -= size_t(put);
        fPosition += size_t(put);
        fAccepted += size_t(put);
    }
}

int64_t file::_tell() const {
    if (fFd == -1)
        return -1;
    off_t at = ::lseek(fFd, 0, SEEK_CUR);
    if (at < 0 && errno == ESPIPE)
        return int64_t(fPosition);  // a pipe's position is what went through it
    if (at < 0)
        throw filesystem_exception("cannot get position", open_name());
    return int64_t(at) - int64_t(fDataOffset);
}

bool file::_seek(uint64_t position) {
    if (fFd == -1)
        return false;
    if (::lseek(fFd, off_t(position + fDataOffset), SEEK_SET) < 0)
        return false;
    fPosition = position;
    return true;
}

int64_t file::size() const {
    if (fFd == -1)
        return -1 - int64_t(fDataOffset);
    struct stat status;
    if (::fstat(fFd, &status) != 0)
        throw filesystem_exception("cannot determine the size", open_name());
    if (!S_ISREG(status.st_mode))
        return -1;  // a pipe or a terminal has no size
    return int64_t(status.st_size) - int64_t(fDataOffset);
}

bool file::resize(uint64_t size) {
    if (fFd == -1)
        return false;
    return ::ftruncate(fFd, off_t(size + fDataOffset)) == 0;
}

}  // namespace fs
