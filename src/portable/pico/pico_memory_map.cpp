#include "portable/pico/pico_memory_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_file.h"
#include "portable/pico/pico_handle.h"
#include "portable/pico/pico_string.h"

struct pico_memory_map {
    std::uint32_t _version;
    void* _address;
    std::size_t _length;  // of the mapping, which a release must cover exactly
    char _path[1024];
    pico_file* _file;
    int _error;
};

struct pico_check_instance {
    std::uint32_t _version;
    int _fd;
    char _path[1024];
};

namespace {

using pico_detail::Live;

// A name is one file of the temporary folder: a slash or a dot step would reach another folder.
bool IsFileName(const char* name) {
    return name && *name && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

bool Open(pico_memory_map* map, const char* name, int mode) {
    pico_memory_map_close(map);
    if (!IsFileName(name)) {
        map->_error = EINVAL;
        return false;
    }
    char folder[1024];
    pico_directory_get(pico_directory_temporary, folder, sizeof folder);
    pico_strpath(map->_path, sizeof map->_path, folder, name);
    map->_file = pico_file_create();
    if (map->_file && pico_file_open(map->_file, map->_path, mode))
        return true;
    map->_error = map->_file ? pico_file_error(map->_file) : ENOMEM;
    pico_file_destroy(map->_file);
    map->_file = nullptr;
    return false;
}

void* Map(pico_memory_map* map, std::size_t length, std::uint64_t offset, int protection) {
    pico_memory_map_unmap(map);
    if (!map->_file || length == 0) {
        map->_error = EINVAL;
        return nullptr;
    }
    void* address =
        mmap(nullptr, length, protection, MAP_SHARED, pico_file_handle_native_get(map->_file), off_t(offset));
    if (address == MAP_FAILED) {
        map->_error = errno;
        return nullptr;
    }
    map->_address = address;
    map->_length = length;
    return address;
}

// The lock covers the whole file; F_OFD locks belong to the open file, so two checks in one process see each other.
flock WholeFile(short type) {
    flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

}  // namespace

pico_memory_map* pico_memory_map_create() {
    auto* map = static_cast<pico_memory_map*>(pico_memory_alloc(sizeof(pico_memory_map)));
    if (map) {
        std::memset(map, 0, sizeof *map);
        map->_version = pico_version;
    }
    return map;
}

bool pico_memory_map_open_create(pico_memory_map* map, const char* name, std::uint64_t size) {
    Live(map);
    PICO_ASSERT(size > 0);
    if (!Open(map, name, pico_file_create_or_empty))
        return false;
    const char blank = ' ';
    if (pico_file_seek(map->_file, size - 1) && pico_file_write(map->_file, &blank, 1))
        return true;
    map->_error = pico_file_error(map->_file);
    return false;
}

bool pico_memory_map_open(pico_memory_map* map, const char* name, bool read_only) {
    return Open(Live(map), name, read_only ? pico_file_read_only : pico_file_read_write);
}

void* pico_memory_map_get(pico_memory_map* map) {
    Live(map);
    const std::uint64_t length = map->_file ? pico_file_size(map->_file) : 0;
    return Map(map, std::size_t(length), 0, PROT_READ);
}

void* pico_memory_map_get_size(pico_memory_map* map, std::size_t length, std::uint64_t offset) {
    return Map(Live(map), length, offset, PROT_READ | PROT_WRITE);
}

void pico_memory_map_unmap(pico_memory_map* map) {
    Live(map);
    if (map->_address)
        munmap(map->_address, map->_length);
    map->_address = nullptr;
    map->_length = 0;
}

void pico_memory_map_close(pico_memory_map* map) {
    pico_memory_map_unmap(map);
    pico_file_destroy(map->_file);
    map->_file = nullptr;
}

void pico_memory_map_remove(pico_memory_map* map) {
    Live(map);
    if (map->_path[0])
        pico_file_remove(map->_path);
}

void pico_memory_map_destroy(pico_memory_map* map) {
    if (!map)
        return;
    pico_memory_map_close(Live(map));
    map->_version = 0;
    pico_memory_free(map);
}

int pico_memory_map_error(pico_memory_map* map) {
    return Live(map)->_error;
}

pico_check_instance* pico_check_instance_create(const char* name) {
    PICO_ASSERT(name);
    if (!IsFileName(name))
        return nullptr;
    auto* check = static_cast<pico_check_instance*>(pico_memory_alloc(sizeof(pico_check_instance)));
    if (!check)
        return nullptr;
    char folder[1024];
    pico_directory_get(pico_directory_temporary, folder, sizeof folder);
    pico_sprintf(check->_path, sizeof check->_path, "%s%s.mutex", folder, name);
    // Read access too: a shared lock needs it.
    check->_fd = open(check->_path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (check->_fd < 0) {
        pico_memory_free(check);
        return nullptr;
    }
    check->_version = pico_version;
    return check;
}

bool pico_check_instance_exists(pico_check_instance* check) {
    Live(check);
    flock lock = WholeFile(F_WRLCK);
    return fcntl(check->_fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

bool pico_check_instance_set(pico_check_instance* check) {
    Live(check);
    flock lock = WholeFile(F_RDLCK);
    return fcntl(check->_fd, F_OFD_SETLK, &lock) == 0;
}

void pico_check_instance_destroy(pico_check_instance* check) {
    if (!check)
        return;
    Live(check);
    flock lock = WholeFile(F_UNLCK);
    fcntl(check->_fd, F_OFD_SETLK, &lock);
    close(check->_fd);
    check->_version = 0;
    pico_memory_free(check);
}
