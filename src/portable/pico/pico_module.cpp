#include "portable/pico/pico_module.h"

#include <dlfcn.h>

#include "portable/pico/pico_assert.h"

namespace {

/// Keeps a failure's text from being taken for that of the next, unrelated call to the loader.
void* WithoutPendingError(void* result) {
    if (!result)
        dlerror();
    return result;
}

}  // namespace

void* pico_module_open(const char* name) {
    PICO_ASSERT(name);
    return WithoutPendingError(dlopen(name, RTLD_NOW));
}

void pico_module_close(void* module) {
    if (module)
        dlclose(module);
}

void* pico_module_symbol(void* module, const char* symbol) {
    PICO_ASSERT(module);
    return WithoutPendingError(dlsym(module, symbol));
}
