/*
 * Lists the machine's serial devices by looking through the system's terminal entries for those
 * with a driver. pico_port_find_first takes a snapshot of the names and gives the first;
 * pico_port_find_next walks on through that snapshot, so devices plugged in later appear only
 * after another first call. The entry passed to next must be one that first has prepared, since
 * its version is checked.
 */
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_handle.h"
#include "portable/pico/pico_port.h"
#include "portable/pico/pico_string.h"

struct pico_port_find {
    std::uint32_t _version = pico_version;
    std::vector<std::string> _names;
    std::size_t _index = 0;
};

namespace {

using pico_detail::Live;

// A terminal backed by a device with a driver is a serial port; consoles and pseudo-terminals have none.
std::vector<std::string> SerialDevices() {
    std::vector<std::string> names;
    DIR* folder = opendir("/sys/class/tty");
    if (!folder)
        return names;
    while (const dirent* entry = readdir(folder)) {
        const std::string driver = std::string("/sys/class/tty/") + entry->d_name + "/device/driver";
        if (entry->d_name[0] != '.' && access(driver.c_str(), F_OK) == 0)
            names.push_back(entry->d_name);
    }
    closedir(folder);
    // The folder's order is arbitrary. Names sort by their bytes, so ttyS10 comes before ttyS2.
    std::sort(names.begin(), names.end());
    return names;
}

// At the end of the list the entry is left as it was, still holding the previous device.
bool Fill(pico_port_find* find, pico_port_entry* entry) {
    if (find->_index >= find->_names.size())
        return false;
    const std::string& name = find->_names[find->_index++];
    pico_strncpy(entry->name, sizeof entry->name, name.c_str(), std::min<std::size_t>(name.size(), 127));
    pico_strcpy(entry->path, sizeof entry->path, ("/dev/" + name).c_str());
    return true;
}

}  // namespace

pico_port_find* pico_port_find_create() {
    void* memory = pico_memory_alloc(sizeof(pico_port_find));
    // Constructed in place, as the vector member needs its constructor; pico_port_find_destroy
    // therefore calls the destructor by hand before freeing the memory.
    return memory ? new (memory) pico_port_find : nullptr;
}

bool pico_port_find_first(pico_port_find* find, pico_port_entry* entry) {
    Live(find);
    PICO_ASSERT(entry);
    std::memset(entry, 0, sizeof *entry);
    entry->_version = pico_version;
    find->_names = SerialDevices();
    find->_index = 0;
    if (!Fill(find, entry)) {
        find->_names.clear();
        return false;
    }
    return true;
}

bool pico_port_find_next(pico_port_find* find, pico_port_entry* entry) {
    Live(find);
    PICO_ASSERT(entry && entry->_version == pico_version);
    return Fill(find, entry);
}

void pico_port_find_destroy(pico_port_find* find) {
    if (!find)
        return;
    Live(find)->_version = 0;
    find->~pico_port_find();
    pico_memory_free(find);
}
