#pragma once

#include <pthread.h>

#include <cstdint>

/// A lock in storage of the caller's, usable between `pico_mutex_create` and `pico_mutex_destroy`.
struct pico_mutex {
    std::uint32_t _version;
    pthread_mutex_t _native;
};

/// The owning thread may lock it again.
void pico_mutex_create(pico_mutex* m);
/// Not recursive.
void pico_mutex_create_fast(pico_mutex* m);
/// A record that is not live is left alone.
void pico_mutex_destroy(pico_mutex* m);

void pico_mutex_lock(pico_mutex* m);
bool pico_mutex_try_lock(pico_mutex* m);
void pico_mutex_unlock(pico_mutex* m);
