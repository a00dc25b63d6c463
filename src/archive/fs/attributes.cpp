#include "archive/fs/attributes.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <mutex>

#include "archive/fs/filesystem_exception.h"

namespace fs {

namespace {

uint64_t Ticks(const struct timespec& at) {
    return uint64_t(uint32_t(at.tv_sec)) * time::kTicksPerSecond + time::kEpoch1970;
}

}  // namespace

uint32_t current_umask() {
    static std::mutex gUmaskMutex;
    std::lock_guard lock(gUmaskMutex);
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void attributes::load(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        throw filesystem_exception("cannot access timestamps", path);
    load(status);
}

void attributes::load(const struct ::stat& status) {
    modification_time = time(Ticks(status.st_mtim));
    creation_time = time(Ticks(status.st_ctim));
    dos_attributes = 0;
    mode = status.st_mode;
    uid = status.st_uid;
    gid = status.st_gid;
    read_only = (mode & 0222) == 0;
}

void attributes::apply(const std::string& path, bool, bool) const {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        throw filesystem_exception("cannot access timestamps", path);
    struct timeval times[2];
    uint64_t unix_seconds =
        modification_time.value ? modification_time.get(time::unix_time) : uint64_t(uint32_t(status.st_mtim.tv_sec));
    times[0] = {status.st_atim.tv_sec, 0};
    times[1] = {time_t(unix_seconds), 0};
    ::utimes(path.c_str(), times);

    uint32_t bits = mode & 07777;
    if (S_ISDIR(status.st_mode))
        bits |= 0111;
    else if (status.st_mode & S_IXUSR)
        bits |= 0111;  // a file already executable by its owner stays so
    if (read_only)
        bits &= ~0222u;
    bits &= ~current_umask();
    if (bits)
        ::chmod(path.c_str(), bits);
    if (uid && gid && ::chown(path.c_str(), uid, gid) != 0) {
        // Not our file to give away: the permissions and times are what matters.
    }
}

}  // namespace fs
