#include "archive/fs/attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "archive/fs/file.h"
#include "archive/fs/filesystem_exception.h"
#include "archive/fs/paths.h"

namespace fs {

namespace {

uint32_t BigEndian(const unsigned char* at, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | at[i];
    return value;
}

// Moves the sidecar to the start of entry `id`; false when it is no AppleDouble file or holds no such entry.
bool FindLocator(file& sidecar, uint32_t id) {
    unsigned char head[26];
    if (sidecar.read_fully(reinterpret_cast<char*>(head), 26) != 26 || BigEndian(head, 4) != appledouble::kMagic ||
        BigEndian(head + 4, 4) != appledouble::kVersion)
        return false;
    uint32_t count = BigEndian(head + 24, 2);
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char entry[12];
        if (sidecar.read_fully(reinterpret_cast<char*>(entry), 12) != 12)
            return false;
        if (BigEndian(entry, 4) == id)
            return sidecar.seek(BigEndian(entry + 4, 4));
    }
    return false;
}

bool AnySet(const unsigned char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (bytes[i])
            return true;
    return false;
}

constexpr int64_t kTicksPerSecond = int64_t(time::kTicksPerSecond);
constexpr int64_t kEpoch1970 = int64_t(time::kEpoch1970);
// The seconds from 1970 that a tick count holds: from just after 1601-01-01, where the ticks begin (0 is no time),
// to where they end.
constexpr int64_t kFirstSecond = -(kEpoch1970 / kTicksPerSecond) + 1;
constexpr int64_t kLastSecond = (INT64_MAX - kEpoch1970) / kTicksPerSecond;

// Signed, so that a time before 1970 stays one rather than wraps to the years after 2038, and so does one after 2106.
uint64_t Ticks(const struct timespec& at) {
    return uint64_t(std::clamp<int64_t>(at.tv_sec, kFirstSecond, kLastSecond) * kTicksPerSecond + kEpoch1970);
}

/// To the tick, which a time before 1970 rounds down to as well.
struct timespec UnixTime(const time& at) {
    const int64_t ticks = int64_t(at.value) - int64_t(kEpoch1970);
    int64_t seconds = ticks / int64_t(kTicksPerSecond);
    int64_t rest = ticks % int64_t(kTicksPerSecond);
    if (rest < 0) {
        rest += int64_t(kTicksPerSecond);
        --seconds;
    }
    constexpr long kNanosecondsPerTick = 100;
    return {time_t(seconds), long(rest) * kNanosecondsPerTick};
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
    std::string sidecar_name = ufs_name(path);
    struct stat sidecar_status;
    if (::stat(sidecar_name.c_str(), &sidecar_status) == 0 && S_ISREG(sidecar_status.st_mode)) {
        file sidecar(sidecar_name, file::kRead);
        if (FindLocator(sidecar, appledouble::kFinderInfoId))
            sidecar.read_fully(reinterpret_cast<char*>(finder_info), sizeof finder_info);
    }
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

void attributes::apply(const std::string& path, bool finder, bool) const {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        throw filesystem_exception("cannot access timestamps", path);
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      modification_time.value ? UnixTime(modification_time) : status.st_mtim};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);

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
    if (finder && AnySet(finder_info, sizeof finder_info) && !is_directory(ufs_name(path)))
        _write_finder_info(path);
}

void attributes::_write_finder_info(const std::string& path) const {
    // An existing sidecar keeps its fork; a new one gets an empty fork.
    file sidecar(path, file::kNone);
    try {
        sidecar.open_rsrc_rw();
    } catch (const filesystem_exception&) {
        sidecar.create_rsrc(false, true);
    }
    int fd = sidecar.descriptor();
    std::string start = appledouble::header();
    start.append(reinterpret_cast<const char*>(finder_info), sizeof finder_info);
    if (::pwrite(fd, start.data(), start.size(), 0) != ssize_t(start.size()))
        throw filesystem_exception("cannot write", ufs_name(path));
    sidecar.close_written(false);  // records the fork's length
}

}  // namespace fs
