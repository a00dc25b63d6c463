#define PANELVIA_AV_LOADER
#include "media/ffmpeg/av_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr const char* kLibraries[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

struct Loaded {
    AvFunctions functions;
    std::string error;  ///< Empty when every function was found.
};

Loaded Load() {
    Loaded loaded;
    std::vector<void*> libraries;
    for (const char* name : kLibraries) {
        void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            loaded.error = dlerror();
            return loaded;
        }
        libraries.push_back(library);
    }
    const auto find = [&](auto& function, const char* name) {
        for (void* library : libraries) {
            if (void* symbol = dlsym(library, name)) {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
                return true;
            }
        }
        loaded.error = std::string(name) + " is in none of " + kLibraries[0] + " and the others";
        return false;
    };
#define PANELVIA_AV_FIND(name)               \
    if (!find(loaded.functions.name, #name)) \
        return loaded;
    PANELVIA_AV_FUNCTIONS(PANELVIA_AV_FIND)
#undef PANELVIA_AV_FIND
    return loaded;
}

const Loaded& Library() {
    static const Loaded loaded = Load();
    return loaded;
}

}  // namespace

bool LoadAvLibraries() {
    const Loaded& library = Library();
    if (library.error.empty())
        return true;
    static std::once_flag once;
    std::call_once(
        once, [&] { std::fprintf(stderr, "The movie libraries could not be loaded: %s\n", library.error.c_str()); });
    return false;
}

const AvFunctions& Av() {
    if (!LoadAvLibraries())
        std::abort();
    return Library().functions;
}
