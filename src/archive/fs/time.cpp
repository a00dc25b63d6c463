#include "archive/fs/time.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <mutex>

namespace fs {

namespace {

constexpr uint64_t kFractionTicks = 152;  // ticks in 1/65536 s, rounded down on purpose so the fraction round-trips

// The DOS form's first and last times: 1980-01-01 00:00:00 and 2107-12-31 23:59:58.
constexpr int kFirstDosYear = 1980;
constexpr int kLastDosYear = 2107;
constexpr uint32_t kFirstDos = 0x00210000;
constexpr uint32_t kLastDos = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;

// The system's local-time conversions read and may reload the zone's tables; readers and writers on their threads
// convert one at a time.
std::mutex gZoneMutex;

bool Local(time_t t, struct tm& broken) {
    std::lock_guard lock(gZoneMutex);
    return localtime_r(&t, &broken) != nullptr;
}

// The local zone's offset from GMT, in seconds, at the Unix second `seconds`.
int64_t OffsetAt(int64_t seconds) {
    time_t t = time_t(seconds);
    struct tm broken {};
    if (!Local(t, broken))
        return 0;
    return broken.tm_gmtoff;
}

int64_t UnixSeconds(uint64_t ticks) {
    return (int64_t(ticks) - int64_t(time::kEpoch1970)) / int64_t(time::kTicksPerSecond);
}

}  // namespace

void time::set(uint64_t v, int format) {
    uint32_t s = uint32_t(v);
    switch (format) {
        case ntfs_time: value = v; break;
        case mac_time:
            value = uint64_t(s) * kTicksPerSecond + kEpoch1904;
            exact = uint64_t(s) << 16;
            return;
        case unix_time: value = uint64_t(s) * kTicksPerSecond + kEpoch1970; break;
        case dos_time: set_dos(uint32_t(v >> 16) & 0xFFFF, uint32_t(v & 0xFFFF)); return;
        case afp_time: value = uint64_t(int64_t(int32_t(s)) * int64_t(kTicksPerSecond) + int64_t(kEpoch2000)); break;
        case utc_date_time:
            value = (v >> 16) * kTicksPerSecond + (v & 0xFFFF) * kFractionTicks + kEpoch1904;
            exact = v;
            return;
        default: return;
    }
    exact = 0;
}

uint64_t time::get(int format) const {
    switch (format) {
        case ntfs_time: return value;
        case mac_time:
            if (exact)
                return uint32_t(exact >> 16);
            return uint32_t((value - kEpoch1904) / kTicksPerSecond);
        case unix_time: return uint32_t((value - kEpoch1970) / kTicksPerSecond);
        case dos_time: return get_dos();
        case afp_time: {
            uint32_t wrapped = uint32_t(value / kTicksPerSecond + 293743488u);
            return uint64_t(int64_t(int32_t(wrapped)));
        }
        case utc_date_time: {
            if (exact)
                return exact;
            uint64_t d = value - kEpoch1904;
            return (((d / kTicksPerSecond) << 16) & ((1ull << 57) - 1)) + (d % kTicksPerSecond) / kFractionTicks;
        }
        default: return 0;
    }
}

void time::set_dos(uint32_t date, uint32_t dos) {
    struct tm broken {};
    broken.tm_sec = int(dos & 31) * 2;
    broken.tm_min = int((dos >> 5) & 63);
    broken.tm_hour = int(dos >> 11);
    broken.tm_mday = int(date & 31);
    broken.tm_mon = int((date >> 5) & 15) - 1;
    broken.tm_year = int(date >> 9) + 80;
    broken.tm_isdst = -1;
    time_t seconds;
    {
        std::lock_guard lock(gZoneMutex);
        seconds = mktime(&broken);
    }
    value = uint64_t(int64_t(seconds) * int64_t(kTicksPerSecond) + int64_t(kEpoch1970));
    exact = 0;
}

uint32_t time::get_dos() const {
    int64_t s = value == 0 ? 0 : UnixSeconds(value);
    s += s & 1;
    struct tm broken {};
    if (!Local(time_t(s), broken))
        return kFirstDos;
    int year = broken.tm_year + 1900;
    // A time that the DOS form cannot hold is kept at the nearer end of its years, as other writers keep it, rather
    // than given the month and day 0 that no reader takes for a date, or a year that wrapped past 2107. An unset time
    // keeps its bare time of day.
    if (value != 0 && year < kFirstDosYear)
        return kFirstDos;
    if (year > kLastDosYear)
        return kLastDos;
    uint32_t dos = (uint32_t(broken.tm_hour) << 11) | (uint32_t(broken.tm_min) << 5) | (uint32_t(broken.tm_sec) >> 1);
    uint32_t date = 0;
    if (year >= kFirstDosYear)
        date = (uint32_t(year - kFirstDosYear) << 25) | (uint32_t(broken.tm_mon + 1) << 21) |
               (uint32_t(broken.tm_mday) << 16);
    return date | dos;
}

void time::to_local() {
    value = _gmt_to_local(value);
    local = true;
}

void time::to_gmt() {
    value = _local_to_gmt(value);
    local = false;
}

uint64_t time::_gmt_to_local(uint64_t ticks) {
    return uint64_t(int64_t(ticks) + OffsetAt(UnixSeconds(ticks)) * int64_t(kTicksPerSecond));
}

uint64_t time::_local_to_gmt(uint64_t ticks) {
    return uint64_t(int64_t(ticks) - OffsetAt(UnixSeconds(ticks)) * int64_t(kTicksPerSecond));
}

int64_t time::_gmt_delta() {
    return OffsetAt(int64_t(::time(nullptr)));
}

uint64_t time::_current() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    return uint64_t(ticks) + kEpoch1970;
}

std::string time::readable() const {
    if (value == 0)
        return {};
    struct tm broken {};
    if (!Local(time_t(uint32_t((value - kEpoch1970) / kTicksPerSecond)), broken))
        return "out of range";
    auto put = [](std::string& text, int number, int width) {
        char digits[16];
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        text.append(size_t(std::max<ptrdiff_t>(0, width - (end - digits))), '0');
        text.append(digits, end);
    };
    std::string text;
    put(text, broken.tm_year + 1900, 4);
    put(text, broken.tm_mon + 1, 2);
    put(text, broken.tm_mday, 2);
    text += '.';
    put(text, broken.tm_hour, 2);
    put(text, broken.tm_min, 2);
    put(text, broken.tm_sec, 2);
    return text;
}

}  // namespace fs
