#pragma once

#include <cstddef>
#include <cstdint>

/// The stamp at the start of every live handle. Destroying a handle clears it.
constexpr std::uint32_t pico_version = 1046;

/// Start-up is counted: the library stays up until every `pico_initialize` has had its `pico_shutdown`.
/// Returns the new count.
int pico_initialize();
void pico_shutdown();
int pico_module_initialize();
void pico_module_shutdown();

/// Null when memory is short. The size may not be 0.
void* pico_memory_alloc(std::size_t size);
void* pico_memory_realloc(void* mem, std::size_t size);
/// The block may not be null.
void pico_memory_free(void* mem);

/// The library's error numbers are the operating system's.
int pico_error_internal_map_from_os(int error);
int pico_error_internal_map_to_os(int error);
char* pico_strerror(int error, char* buffer, std::size_t size);

/// The name of the application's own support folder; at most 1023 bytes are kept.
constexpr int pico_setting_app_name = 0;
/// A file of certificate authorities that HTTPS transfers trust besides the system's; empty for none.
constexpr int pico_setting_ca_file = 1;
void pico_setting_set(int setting, const char* text);
