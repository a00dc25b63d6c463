#pragma once

#include "portable/pico/pico_core.h"
#include "portable/pico/pico_mutex.h"

namespace nano {

/// Keeps the library initialised for as long as it lives.
class thread_init {
public:
    thread_init() { initialize(); }
    ~thread_init() { shutdown(); }
    thread_init(const thread_init&) = delete;
    thread_init& operator=(const thread_init&) = delete;

    static void initialize() { pico_initialize(); }
    static void shutdown() { pico_shutdown(); }
};

/// A recursive lock, usable with `std::scoped_lock`.
class mutex {
public:
    mutex() { pico_mutex_create(&fMutex); }
    ~mutex() { pico_mutex_destroy(&fMutex); }
    mutex(const mutex&) = delete;
    mutex& operator=(const mutex&) = delete;

    void lock() { pico_mutex_lock(&fMutex); }
    bool try_lock() { return pico_mutex_try_lock(&fMutex); }
    void unlock() { pico_mutex_unlock(&fMutex); }

private:
    pico_mutex fMutex;
};

}  // namespace nano
