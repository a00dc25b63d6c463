#pragma once

#include <cstdint>

#include "portable/pico/pico_mutex.h"

// State shared by the library's own source files.

/// Clock units in each unit of time. All zero until the first initialisation, and kept after the last shut-down.
struct pico_resolution {
    std::uint64_t per_second = 0;
    std::uint64_t per_ms = 0;
    std::uint64_t per_us = 0;
    double exact_per_us = 0;
    double exact_per_ns = 0;

    explicit operator bool() const { return per_second != 0; }
};

extern pico_resolution pico_global_resolution;

/// Non-recursive locks for the library's own use, live while it is initialised.
extern pico_mutex pico_global_mutexes[2];

extern char pico_global_app_name[1024];

/// Set before transfers start, read by every new transfer handle.
extern char pico_global_ca_file[1024];
