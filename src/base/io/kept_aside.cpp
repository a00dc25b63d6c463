#include "base/io/kept_aside.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/io/file_replacement.h"

namespace {

/// Writes all of `bytes`, going on after a write that took only part of them or that a signal interrupted.
bool WriteWhole(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = ENOSPC;  // A write that takes nothing says no more.
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

std::string KeepAside(const std::string& file, const std::function<int(const std::string& aside)>& place) {
    constexpr int kMostCopies = 1000;
    for (int number = 1; number <= kMostCopies; ++number) {
        std::string aside = file + ".unreadable" + (number == 1 ? "" : "." + std::to_string(number));
        const int error = place(aside);
        if (error == 0)
            return aside;
        if (error != EEXIST)
            return {};
    }
    return {};
}

int CopyWhereNoFileIs(const std::string& aside, std::string_view bytes) {
    constexpr unsigned kPrivatePermissions = 0600;  // Damaged lists and settings name the user's files and choices.
    const int descriptor = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivatePermissions);
    if (descriptor < 0 && errno == EEXIST) {
        // A start that ended before it could save the file again finds it as damaged as before: the copy that it kept
        // then is the copy.
        std::string kept;
        return ReadFileContents(aside.c_str(), &kept) && kept == bytes ? 0 : EEXIST;
    }
    if (descriptor < 0)
        return errno;
    // On the disk, and its name in the folder, before it counts as kept: the damaged file may go once it is, and a
    // crash must not take both.
    int error = WriteWhole(descriptor, bytes) && FlushFileToDisk(descriptor) ? 0 : errno;
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0 && !FlushFolderOfFile(aside))
        error = errno;
    if (error == 0)
        return 0;
    ::unlink(aside.c_str());
    // Never EEXIST, which would have the caller try the next name.
    return error == EEXIST ? EIO : error;
}
