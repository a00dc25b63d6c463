/*
 * Converts between seconds since 1970, seconds since 2001 and calendar records, and formats
 * records as text. Records are filled by pico_time_from_unix and turned back into seconds by
 * UnixSeconds, so both directions pass through the 1970 count, and kReferenceDate shifts it to
 * 2001. Formatting prints the fields as they stand, with no zone conversion.
 */
#include "portable/pico/pico_calendar.h"

#include <cmath>
#include <ctime>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_string.h"

namespace {

// Seconds from 1970 to 2001.
constexpr std::int64_t kReferenceDate = 978307200;
// Seconds from 1970 to the first moment of the year 1, and to the end of the year 9999.
constexpr double kFirstRecordSecond = -62135596800.0;
constexpr double kEndOfRecordSeconds = 253402300800.0;

constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Takes the fields as GMT, whatever zone_offset says, and ignores week_day and the milliseconds.
// timegm carries fields that are out of range: 32 January counts as 1 February.
std::int64_t UnixSeconds(const pico_time* t) {
    tm fields = {};
    fields.tm_year = t->year - 1900;
    fields.tm_mon = t->month - 1;
    fields.tm_mday = t->day;
    fields.tm_hour = t->hour;
    fields.tm_min = t->minute;
    fields.tm_sec = t->second;
    return timegm(&fields);
}

timespec Now() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

}  // namespace

// Clears and rewrites the whole record, so callers must take what they need from the old one
// first. Nanoseconds are cut, not rounded: 12999999 gives 12 milliseconds.
void pico_time_from_unix(pico_time* t, std::int64_t seconds, long nanoseconds, bool local) {
    const time_t moment = time_t(seconds);
    tm fields;
    if (local)
        localtime_r(&moment, &fields);
    else
        gmtime_r(&moment, &fields);
    *t = {};
    t->year = std::uint16_t(fields.tm_year + 1900);
    t->month = std::uint16_t(fields.tm_mon + 1);
    t->week_day = std::uint16_t(fields.tm_wday);
    t->day = std::uint16_t(fields.tm_mday);
    t->hour = std::uint16_t(fields.tm_hour);
    t->minute = std::uint16_t(fields.tm_min);
    t->second = std::uint16_t(fields.tm_sec);
    t->millisecond = std::uint16_t(nanoseconds / 1000000);
    if (local) {
        // tm_gmtoff counts seconds east of GMT, so a zone one hour ahead turns 3600 into -60.
        t->zone_offset = std::int16_t(-fields.tm_gmtoff / 60);
        t->daylight = fields.tm_isdst > 0;
        pico_strncpy(t->zone_name, sizeof t->zone_name, fields.tm_zone ? fields.tm_zone : "", 31);
    } else {
        pico_strcpy(t->zone_name, sizeof t->zone_name, "GMT");
    }
}

// Follows the system's wall clock, which can jump when it is set, so differences between two calls
// may even be negative.
double pico_time_absolute() {
    const timespec now = Now();
    return double(now.tv_sec - kReferenceDate) + double(now.tv_nsec) / 1e9;
}

void pico_time_local(pico_time* t) {
    PICO_ASSERT(t);
    const timespec now = Now();
    pico_time_from_unix(t, now.tv_sec, now.tv_nsec, true);
}

void pico_time_gmt(pico_time* t) {
    PICO_ASSERT(t);
    const timespec now = Now();
    pico_time_from_unix(t, now.tv_sec, now.tv_nsec, false);
}

bool pico_time_gmt_to_local(pico_time* t) {
    PICO_ASSERT(t);
    const std::uint16_t millisecond = t->millisecond;
    // Both arguments are worked out before the call clears the record. 250 milliseconds travel as
    // 250000000 nanoseconds and come back as 250.
    pico_time_from_unix(t, UnixSeconds(t), long(millisecond) * 1000000, true);
    return true;
}

// Both pointers must be valid, though only the one on the receiving side is written. An unknown
// direction returns false and changes nothing.
bool pico_time_convert(double* absolute, pico_time* t, int direction) {
    PICO_ASSERT(absolute && t);
    if (direction == pico_time_to_absolute) {
        *absolute = double(UnixSeconds(t) - kReferenceDate) + t->millisecond / 1000.0;
        return true;
    }
    if (direction == pico_time_to_record) {
        const double unix = *absolute + double(kReferenceDate);
        // Only the years that a record holds; a time beyond them, or none at all, has no whole seconds to take.
        if (!(unix >= kFirstRecordSecond && unix < kEndOfRecordSeconds))
            return false;
        // Rounding down keeps the fraction from being negative before 1970: -0.25 becomes second
        // -1 and 750000000 nanoseconds, that is 23:59:59.750 on 31 December 1969.
        const double whole = std::floor(unix);
        pico_time_from_unix(t, std::int64_t(whole), long((unix - whole) * 1e9), false);
        return true;
    }
    return false;
}

char* pico_time_string(const pico_time* t, int format, char* buffer, std::size_t size) {
    PICO_ASSERT(t && buffer);
    switch (format) {
        case pico_time_format_full:
            pico_sprintf(buffer, size, "%d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d.%3.3d", t->year, t->month, t->day, t->hour,
                         t->minute, t->second, t->millisecond);
            break;
        case pico_time_format_date: pico_sprintf(buffer, size, "%d-%2.2d-%2.2d", t->year, t->month, t->day); break;
        case pico_time_format_iso:
            pico_sprintf(buffer, size, "%d-%2.2d-%2.2dT%2.2d:%2.2d:%2.2d", t->year, t->month, t->day, t->hour,
                         t->minute, t->second);
            break;
        case pico_time_format_header:
            if (size)
                buffer[0] = 0;
            // Both fields pick names from the arrays, so their ranges are checked before use.
            // Month 11 reads kMonthNames[10], "Nov".
            PICO_ASSERT(t->week_day < 7);
            PICO_ASSERT(t->month >= 1 && t->month <= 12);
            pico_sprintf(buffer, size, "%s, %2.2d %s %4.4d %2.2d:%2.2d:%2.2d", kDayNames[t->week_day], t->day,
                         kMonthNames[t->month - 1], t->year, t->hour, t->minute, t->second);
            break;
        // A string literal is never null, so its negation is false and this stops the process.
        default: PICO_ASSERT(!"format 0 to 3");
    }
    return buffer;
}
