#pragma once

#include <cstddef>
#include <cstdint>

#include "portable/pico/pico_calendar.h"

// Files, folders and folder listings. Paths are UTF-8 with "/" between names; path buffers hold 1024 bytes.

struct pico_file;
struct pico_file_find;
struct pico_security;

enum pico_file_mode : int {
    pico_file_read_only = 0,
    pico_file_read_write = 1,
    pico_file_append = 2,
    pico_file_open_always = 3,  // created when missing, never emptied
    pico_file_create_or_empty = 4,
};

/// The three times in local time, then the same as 100-nanosecond counts since 1601 GMT.
struct pico_file_info {
    pico_time status_changed;
    pico_time modified;
    pico_time accessed;
    std::uint64_t size;
    std::uint64_t status_changed_count;
    std::uint64_t modified_count;
    std::uint64_t accessed_count;
    std::uint16_t mode;
};

/// One entry of a folder listing, in storage of the caller's.
struct pico_file_find_entry {
    std::uint32_t _version;
    char name[1024];
    char folder[1024];
};

enum pico_directory_kind : int {
    pico_directory_temporary = 0,
    pico_directory_current = 1,
    pico_directory_application = 2,
    pico_directory_documents = 3,
    pico_directory_support = 4,  // the user's data folder and the application's name, created when missing
};

pico_file* pico_file_create();
void pico_file_destroy(pico_file* f);
/// The record must be closed.
bool pico_file_open(pico_file* f, const char* path, int mode);
void pico_file_close(pico_file* f);
/// False with count 0 at the end of the file and on an error; `pico_file_error` tells them apart.
bool pico_file_read(pico_file* f, void* buffer, std::uint32_t size, std::uint32_t* count);
/// True only when every byte was written.
bool pico_file_write(pico_file* f, const void* data, std::uint32_t length);
bool pico_file_seek(pico_file* f, std::uint64_t offset);
bool pico_file_seek_end(pico_file* f);
bool pico_file_truncate(pico_file* f);
bool pico_file_length(pico_file* f, std::uint64_t* length);
std::uint64_t pico_file_size(pico_file* f);
bool pico_file_position(pico_file* f, std::uint64_t* position);
/// The last error number, 0 when none failed.
int pico_file_error(pico_file* f);
int pico_file_handle_native_get(pico_file* f);
pico_file* pico_file_duplicate(pico_file* f);
/// Created or emptied, read-write, with the set's permissions.
bool pico_file_open_secure(pico_file* f, const char* path, pico_security* security);

bool pico_file_exists(const char* path);
bool pico_file_remove(const char* path);
/// False, leaving the destination as it was, when it is the source itself (also through a link); false also for a
/// copy cut short by a failed read or write.
bool pico_file_copy(const char* source, const char* destination);
bool pico_file_info_get(pico_file_info* info, const char* path);
bool pico_file_info_set(const pico_file_info* info, const char* path);

bool pico_directory_exists(const char* path);
/// With the set's permission bits, or 0777 less the mask when it is null. Trailing slashes are ignored.
bool pico_directory_create(const char* path, pico_security* security, bool parents);
bool pico_directory_remove(const char* path);
/// The folder's path, ending in "/".
char* pico_directory_get(int kind, char* buffer, std::size_t size);

pico_file_find* pico_file_find_create();
/// Entries come in the order the system gives; "." and ".." are skipped.
bool pico_file_find_first(pico_file_find* find, pico_file_find_entry* entry, const char* folder);
/// The only pattern is "*".
bool pico_file_find_first_pattern(pico_file_find* find, pico_file_find_entry* entry, const char* folder,
                                  const char* pattern);
bool pico_file_find_next(pico_file_find* find, pico_file_find_entry* entry);
bool pico_file_find_is_dir(pico_file_find* find, pico_file_find_entry* entry);
bool pico_file_find_is_hidden(pico_file_find* find, pico_file_find_entry* entry);
void pico_file_find_destroy(pico_file_find* find);
