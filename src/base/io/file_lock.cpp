#include "base/io/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

/// Whether the descriptor is still the file at the path, which its owner may have removed after it was opened.
bool IsStillThere(int descriptor, const char* path) {
    struct stat open {};
    struct stat named {};
    return fstat(descriptor, &open) == 0 && stat(path, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace

FileLock::FileLock(const char* path) : fPath(path) {
    // Each round that finds the file removed under it follows the removal, which ends the other's claim.
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        fDescriptor = open(path, O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fDescriptor < 0)
            return;
        if (flock(fDescriptor, LOCK_EX | LOCK_NB) != 0) {
            fHeldByAnother = errno == EWOULDBLOCK;
            return;
        }
        if (IsStillThere(fDescriptor, path))
            return;
        close(fDescriptor);
        fDescriptor = -1;
    }
    fHeldByAnother = true;
}

FileLock::~FileLock() {
    if (fDescriptor >= 0)
        close(fDescriptor);
}

void FileLock::RemoveFile() {
    if (fDescriptor >= 0 && !fHeldByAnother && IsStillThere(fDescriptor, fPath.c_str()))
        unlink(fPath.c_str());
}
