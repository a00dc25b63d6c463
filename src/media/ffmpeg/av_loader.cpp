#define PANELVIA_AV_LOADER
#include "media/ffmpeg/av_library.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "base/util/opened_libraries.h"

namespace {

struct Loaded {
    AvFunctions functions;
    std::string error;  ///< Empty when every function was found.
};

Loaded Load() {
    Loaded loaded;
    OpenedLibraries libraries{
        "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
        "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
        "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
        "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
        "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
    };
    AvFunctions& table = loaded.functions;
    bool found = libraries.Error().empty();
    if (found) {
        PANELVIA_AV_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
    }
    if (!found)
        loaded.error = libraries.Error();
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
