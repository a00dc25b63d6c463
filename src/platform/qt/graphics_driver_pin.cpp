#include "platform/qt/graphics_driver_pin.h"

#include "base/util/sanitizers.h"

#if PANELVIA_ADDRESS_SANITIZER
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>
#endif

// Closing the X connection unloads the driver that the OpenGL library loaded for it. The driver keeps a few blocks for
// the life of the process, which then lie in no library: the leak checker reports them with unknown frames, and its
// suppression, which names the driver's file, cannot match them.
void KeepTheGraphicsDriverLoaded() {
#if PANELVIA_ADDRESS_SANITIZER
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name && std::string_view(info->dlpi_name).ends_with("_dri.so"))
                static_cast<std::vector<std::string>*>(found)->push_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    // Opened outside the walk, which holds the loader's lock. The handle is never closed, and the flag keeps the
    // library even when the OpenGL library closes its own.
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}
