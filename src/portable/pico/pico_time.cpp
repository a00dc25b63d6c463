/*
 * Reads the steady clock in its own ticks and converts tick counts to smaller or larger time
 * units, using factors from a shared global that must be set before any reading or conversion.
 */
#include "portable/pico/pico_time.h"

#include <chrono>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_globals.h"

using Clock = std::chrono::steady_clock;

std::uint64_t pico_time_units() {
    PICO_ASSERT(pico_global_resolution);
    return Clock::now().time_since_epoch().count();
}

std::uint64_t pico_time_resolution() {
    // The period is a fraction of a second: 1/1000000000 gives 1000000000 units.
    return Clock::period::den / Clock::period::num;
}

std::uint64_t pico_time_ms(std::uint64_t units) {
    PICO_ASSERT(pico_global_resolution);
    return units / pico_global_resolution.per_ms;
}

std::uint64_t pico_time_us(std::uint64_t units) {
    PICO_ASSERT(pico_global_resolution);
    // With few units to the microsecond, the whole-number factor would be too coarse.
    if (pico_global_resolution.per_us >= 1000)
        return units / pico_global_resolution.per_us;
    return std::uint64_t(double(units) / pico_global_resolution.exact_per_us);
}

std::uint64_t pico_time_ns(std::uint64_t units) {
    PICO_ASSERT(pico_global_resolution);
    return std::uint64_t(double(units) / pico_global_resolution.exact_per_ns);
}
