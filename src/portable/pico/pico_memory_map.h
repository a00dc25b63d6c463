#pragma once

#include <cstddef>
#include <cstdint>

// Memory shared between processes through a named file in the temporary folder, and a check that tells whether
// another process holds a named lock.

struct pico_memory_map;
struct pico_check_instance;

pico_memory_map* pico_memory_map_create();
/// Creates or empties the backing file and makes it exactly `size` bytes long.
bool pico_memory_map_open_create(pico_memory_map* map, const char* name, std::uint64_t size);
bool pico_memory_map_open(pico_memory_map* map, const char* name, bool read_only);
/// The whole file, read-only and shared; null for an empty file.
void* pico_memory_map_get(pico_memory_map* map);
/// `length` bytes at `offset`, readable and writable, shared.
void* pico_memory_map_get_size(pico_memory_map* map, std::size_t length, std::uint64_t offset);
void pico_memory_map_unmap(pico_memory_map* map);
void pico_memory_map_close(pico_memory_map* map);
/// Removes the backing file.
void pico_memory_map_remove(pico_memory_map* map);
void pico_memory_map_destroy(pico_memory_map* map);
int pico_memory_map_error(pico_memory_map* map);

/// Null when the lock file cannot be opened.
pico_check_instance* pico_check_instance_create(const char* name);
/// True when another holder has the lock.
bool pico_check_instance_exists(pico_check_instance* check);
/// Takes the lock until the check is destroyed.
bool pico_check_instance_set(pico_check_instance* check);
void pico_check_instance_destroy(pico_check_instance* check);
