#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_file.h"
#include "portable/pico/pico_globals.h"
#include "portable/pico/pico_handle.h"
#include "portable/pico/pico_security.h"
#include "portable/pico/pico_string.h"

/// A listing reads its folder whole at the first entry, so that the entries come sorted by their bytes.
struct pico_file_find {
    std::uint32_t _version = pico_version;
    std::vector<std::string> _names;
    std::size_t _next = 0;
};

namespace {

using pico_detail::Live;

bool IsFolder(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool Create(std::string path, mode_t permissions, bool parents) {
    // "a/b/c/" names the folder c: without this, the last step would try "a/b/c" twice and fail the second time.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (mkdir(path.c_str(), permissions) == 0)
        return true;
    if (errno != ENOENT || !parents)
        return false;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    return Create(path.substr(0, slash), permissions, true) && mkdir(path.c_str(), permissions) == 0;
}

std::string Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::string Xdg(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    return value && *value == '/' ? value : Home() + "/" + fallback;
}

std::string FolderOf(int kind) {
    switch (kind) {
        case pico_directory_temporary: {
            const char* temporary = std::getenv("TMPDIR");
            return temporary && *temporary ? temporary : "/tmp";
        }
        case pico_directory_current: {
            char here[4096];
            return getcwd(here, sizeof here) ? here : ".";
        }
        case pico_directory_application: {
            char executable[4096];
            const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
            std::string path(executable, length > 0 ? std::size_t(length) : 0);
            return path.substr(0, path.rfind('/') + 1);
        }
        case pico_directory_documents: return Xdg("XDG_DOCUMENTS_DIR", "Documents");
        case pico_directory_support: {
            const std::string folder = Xdg("XDG_DATA_HOME", ".local/share") + "/" + pico_global_app_name;
            Create(folder, 0700, true);
            return folder;
        }
        default: PICO_ASSERT(!"kind 0 to 4"); return {};
    }
}

// The names in the folder other than "." and "..", sorted; false when it cannot be read.
bool ReadFolder(const char* folder, std::vector<std::string>* names) {
    names->clear();
    DIR* stream = opendir(folder);
    if (!stream)
        return false;
    while (const dirent* raw = readdir(stream))
        if (std::strcmp(raw->d_name, ".") != 0 && std::strcmp(raw->d_name, "..") != 0)
            names->emplace_back(raw->d_name);
    closedir(stream);
    std::sort(names->begin(), names->end());
    return true;
}

bool ReadEntry(pico_file_find* find, pico_file_find_entry* entry) {
    if (find->_next >= find->_names.size()) {
        find->_names.clear();
        return false;
    }
    pico_strcpy(entry->name, sizeof entry->name, find->_names[find->_next++].c_str());
    return true;
}

}  // namespace

bool pico_directory_exists(const char* path) {
    return IsFolder(path);
}

bool pico_directory_create(const char* path, pico_security* security, bool parents) {
    PICO_ASSERT(path);
    return Create(path, security ? pico_security_get(security) & 07777 : 0777, parents);
}

bool pico_directory_remove(const char* path) {
    return rmdir(path) == 0;
}

char* pico_directory_get(int kind, char* buffer, std::size_t size) {
    pico_strcpy(buffer, size, FolderOf(kind).c_str());
    if (!buffer[0])
        pico_strcpy(buffer, size, "/");
    return pico_ensure_ending_path_sep(buffer, size);
}

pico_file_find* pico_file_find_create() {
    void* storage = pico_memory_alloc(sizeof(pico_file_find));
    return storage ? new (storage) pico_file_find : nullptr;
}

bool pico_file_find_first(pico_file_find* find, pico_file_find_entry* entry, const char* folder) {
    Live(find);
    PICO_ASSERT(entry && folder);
    std::memset(entry, 0, sizeof *entry);
    entry->_version = pico_version;
    find->_names.clear();
    find->_next = 0;
    // The entry's copy of a longer path would name another folder.
    if (std::strlen(folder) >= sizeof entry->folder) {
        errno = ENAMETOOLONG;
        return false;
    }
    pico_strcpy(entry->folder, sizeof entry->folder, folder);
    return ReadFolder(folder, &find->_names) && ReadEntry(find, entry);
}

bool pico_file_find_first_pattern(pico_file_find* find, pico_file_find_entry* entry, const char* folder,
                                  const char* pattern) {
    PICO_ASSERT(pattern && std::strcmp(pattern, "*") == 0);
    return pico_file_find_first(find, entry, folder);
}

bool pico_file_find_next(pico_file_find* find, pico_file_find_entry* entry) {
    Live(find);
    PICO_ASSERT(entry && entry->_version == pico_version);
    return ReadEntry(find, entry);
}

bool pico_file_find_is_dir(pico_file_find* find, pico_file_find_entry* entry) {
    Live(find);
    char path[2048];
    return IsFolder(pico_strpath(path, sizeof path, entry->folder, entry->name));
}

bool pico_file_find_is_hidden(pico_file_find* find, pico_file_find_entry* entry) {
    Live(find);
    return entry->name[0] == '.';
}

void pico_file_find_destroy(pico_file_find* find) {
    if (!find)
        return;
    Live(find)->_version = 0;
    find->~pico_file_find();
    pico_memory_free(find);
}
