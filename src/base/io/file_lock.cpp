#include "base/io/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

FileLock::FileLock(const char* path)
    : fDescriptor(open(path, O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR)),
      fHeldByAnother(fDescriptor >= 0 && flock(fDescriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {}

FileLock::~FileLock() {
    if (fDescriptor >= 0)
        close(fDescriptor);
}
