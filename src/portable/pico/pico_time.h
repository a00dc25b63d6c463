#pragma once

#include <cstdint>

// A monotonic clock for measuring durations. All but `pico_time_resolution` need `pico_initialize`.

std::uint64_t pico_time_units();

/// Clock units in a second.
std::uint64_t pico_time_resolution();

/// Clock units as whole milliseconds, microseconds and nanoseconds.
std::uint64_t pico_time_ms(std::uint64_t units);
std::uint64_t pico_time_us(std::uint64_t units);
std::uint64_t pico_time_ns(std::uint64_t units);
