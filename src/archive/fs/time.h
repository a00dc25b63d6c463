#pragma once

#include <cstdint>
#include <string>

namespace fs {

/// A file's time stamp: 100-nanosecond ticks since 1601-01-01 00:00 UTC, 0 when unset. It converts to and from the
/// notations that archive formats and the system use.
class time {
public:
    enum format_type {
        ntfs_time = 0,      ///< the tick count itself
        mac_time = 1,       ///< unsigned 32-bit seconds since 1904
        unix_time = 2,      ///< unsigned 32-bit seconds since 1970
        dos_time = 3,       ///< DOS date in bits 16-31, DOS time in bits 0-15, local time
        afp_time = 4,       ///< signed 32-bit seconds since 2000
        utc_date_time = 5,  ///< 48-bit seconds since 1904 above a 16-bit fraction
    };

    static constexpr uint64_t kTicksPerSecond = 10000000;
    static constexpr uint64_t kEpoch1904 = 95616288000000000ull;
    static constexpr uint64_t kEpoch1970 = 116444736000000000ull;
    static constexpr uint64_t kEpoch2000 = 125911584000000000ull;

    time() = default;
    explicit time(uint64_t ticks) : value(ticks) {}

    void set(uint64_t v, int format);
    uint64_t get(int format) const;
    /// Stores a DOS date and time read as local time.
    void set_dos(uint32_t date, uint32_t time);
    /// The DOS form (date in the high half) of the time in local time.
    uint32_t get_dos() const;
    void to_local();
    void to_gmt();
    /// Local time as "YYYYMMDD.hhmmss"; empty when unset, "out of range" when it cannot be broken down.
    std::string readable() const;

    static uint64_t _gmt_to_local(uint64_t ticks);
    static uint64_t _local_to_gmt(uint64_t ticks);
    /// The offset of local time from GMT now, in seconds.
    static int64_t _gmt_delta();
    static bool _is_dst(uint64_t) { return false; }
    /// The present time in ticks.
    static uint64_t _current();

    bool local = false;
    uint64_t value = 0;
    uint64_t exact = 0;  // the 48.16 date-time the time came in, when it came in notation 1 or 5
};

}  // namespace fs
