#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "portable/pico/pico_file.h"

namespace {

// 100-nanosecond intervals from 1601 to 1970.
constexpr std::uint64_t kEpochCount = 116444736000000000ull;
constexpr std::uint64_t kCountsPerSecond = 10000000;

std::uint64_t Count(const timespec& time) {
    return std::uint64_t(time.tv_sec) * kCountsPerSecond + std::uint64_t(time.tv_nsec) / 100 + kEpochCount;
}

timespec Time(std::uint64_t count) {
    if (count == 0)
        return {0, 0};
    const std::int64_t since = std::int64_t(count - kEpochCount);
    return {time_t(since / std::int64_t(kCountsPerSecond)), long(since % std::int64_t(kCountsPerSecond)) * 100};
}

}  // namespace

bool pico_file_info_get(pico_file_info* info, const char* path) {
    std::memset(info, 0, sizeof *info);
    struct stat status;
    if (stat(path, &status) != 0)
        return false;
    pico_time_from_unix(&info->status_changed, status.st_ctim.tv_sec, 0, true);
    pico_time_from_unix(&info->modified, status.st_mtim.tv_sec, 0, true);
    pico_time_from_unix(&info->accessed, status.st_atim.tv_sec, 0, true);
    info->size = std::uint64_t(status.st_size);
    info->status_changed_count = Count(status.st_ctim);
    info->modified_count = Count(status.st_mtim);
    info->accessed_count = Count(status.st_atim);
    info->mode = std::uint16_t(status.st_mode);
    return true;
}

bool pico_file_info_set(const pico_file_info* info, const char* path) {
    const timespec times[2] = {Time(info->accessed_count), Time(info->modified_count)};
    if (utimensat(AT_FDCWD, path, times, 0) != 0)
        return false;
    return (info->mode & 07777) == 0 || chmod(path, info->mode & 07777) == 0;
}
