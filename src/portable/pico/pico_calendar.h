#pragma once

#include <cstddef>
#include <cstdint>

/// A moment broken into its calendar fields, in some time zone.
struct pico_time {
    std::uint16_t year;
    std::uint16_t month;     // 1 to 12
    std::uint16_t week_day;  // 0 Sunday to 6 Saturday
    std::uint16_t day;       // 1 to 31
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint16_t millisecond;
    std::int16_t zone_offset;  // minutes west of GMT: a zone ahead of GMT is negative
    std::uint16_t daylight;
    char zone_name[32];
};

/// Seconds since 1 January 2001 00:00:00 GMT.
double pico_time_absolute();
void pico_time_local(pico_time* t);
void pico_time_gmt(pico_time* t);
/// Reads the record as GMT and rewrites it as the same moment in the system's zone.
bool pico_time_gmt_to_local(pico_time* t);

enum pico_time_direction : int {
    pico_time_to_record =
        0,  // the absolute time becomes a GMT record; false, nothing changed, outside the years 1 to 9999
    pico_time_to_absolute = 1,  // the record, read as GMT, becomes the absolute time
};
bool pico_time_convert(double* absolute, pico_time* t, int direction);

enum pico_time_format : int {
    pico_time_format_full = 0,    // 2014-03-05 07:08:09.012
    pico_time_format_date = 1,    // 2014-03-05
    pico_time_format_iso = 2,     // 2014-03-05T07:08:09
    pico_time_format_header = 3,  // Sun, 06 Nov 1994 08:49:37
};
/// A text that does not fit comes back empty.
char* pico_time_string(const pico_time* t, int format, char* buffer, std::size_t size);

/// The record of a number of seconds since 1970 in GMT, or in the system's zone.
void pico_time_from_unix(pico_time* t, std::int64_t seconds, long nanoseconds, bool local);
