/*
 * Keeps the library's process-wide state, its counted start-up, and thin wrappers for memory,
 * errors and settings. The first pico_initialize reads the clock resolution and creates the global
 * mutexes, and the pico_shutdown that returns the count to 0 destroys them. gStartUpLock covers
 * both, so a second thread can't return from start-up before the mutexes exist.
 */
#include "portable/pico/pico_core.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_globals.h"
#include "portable/pico/pico_string.h"
#include "portable/pico/pico_time.h"

// Constant-initialised, because objects in other files start the library while the program loads.
constinit pico_resolution pico_global_resolution;
constinit pico_mutex pico_global_mutexes[2] = {};
constinit char pico_global_app_name[1024] = {};
constinit char pico_global_ca_file[1024] = {};

namespace {

constinit std::mutex gStartUpLock;
constinit int gInitializations = 0;

// At 1000000000 ticks per second the fields are 1000000000, 1000000, 1000, 1000.0 and 1.0. The
// integer divisions drop fractions that the last two keep.
pico_resolution ReadResolution() {
    const std::uint64_t perSecond = pico_time_resolution();
    return {perSecond, perSecond / 1000, perSecond / 1000000, double(perSecond) / 1e6, double(perSecond) / 1e9};
}

}  // namespace

int pico_initialize() {
    const std::scoped_lock lock(gStartUpLock);
    if (gInitializations == 0) {
        pico_global_resolution = ReadResolution();
        for (pico_mutex& mutex : pico_global_mutexes)
            pico_mutex_create_fast(&mutex);
    }
    return ++gInitializations;
}

void pico_shutdown() {
    const std::scoped_lock lock(gStartUpLock);
    if (--gInitializations == 0) {
        for (pico_mutex& mutex : pico_global_mutexes)
            pico_mutex_destroy(&mutex);
    }
}

int pico_module_initialize() {
    return pico_initialize();
}

void pico_module_shutdown() {
    pico_shutdown();
}

void* pico_memory_alloc(std::size_t size) {
    PICO_ASSERT(size);
    return std::malloc(size);
}

void* pico_memory_realloc(void* mem, std::size_t size) {
    // Null `mem` allocates a new block. When memory is short the result is null and the old block
    // stays valid, so callers must not overwrite their only pointer to it.
    return std::realloc(mem, size);
}

void pico_memory_free(void* mem) {
    PICO_ASSERT(mem);
    std::free(mem);
}

int pico_error_internal_map_from_os(int error) {
    return error;
}

int pico_error_internal_map_to_os(int error) {
    return error;
}

char* pico_strerror(int error, char* buffer, std::size_t size) {
    pico_strcpy(buffer, size, std::generic_category().message(error).c_str());
    return buffer;
}

// Unknown settings are ignored. A null certificate path is stored as empty, which
// pico_curl_handle_prepare takes as no extra file.
void pico_setting_set(int setting, const char* text) {
    if (setting == pico_setting_app_name)
        pico_strcpy(pico_global_app_name, sizeof pico_global_app_name, text);
    else if (setting == pico_setting_ca_file)
        pico_strcpy(pico_global_ca_file, sizeof pico_global_ca_file, text ? text : "");
}
