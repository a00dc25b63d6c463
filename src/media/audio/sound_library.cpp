#define PANELVIA_SOUND_LOADER
#include "media/audio/sound_library.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

struct Loaded {
    SoundFunctions functions;
    std::string error;  ///< Empty when every function was found.
};

Loaded Load() {
    Loaded loaded;
    OpenedLibraries libraries{"libsndfile.so.1"};
    SoundFunctions& table = loaded.functions;
    bool found = libraries.Error().empty();
    if (found) {
        PANELVIA_SOUND_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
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

bool LoadSoundLibrary() {
    const Loaded& library = Library();
    if (library.error.empty())
        return true;
    static std::once_flag once;
    std::call_once(once,
                   [&] { std::fprintf(stderr, "The sound library could not be loaded: %s\n", library.error.c_str()); });
    return false;
}

const SoundFunctions& SoundLibrary() {
    if (!LoadSoundLibrary())
        std::abort();
    return Library().functions;
}
