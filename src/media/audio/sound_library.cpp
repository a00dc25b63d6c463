#define PANELVIA_SOUND_LOADER
#include "media/audio/sound_library.h"

namespace {

void FindSound(OpenedLibraries& libraries, SoundFunctions& table, bool& found) {
    PANELVIA_SOUND_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
}

const LibraryTable<SoundFunctions>& Library() {
    static const LibraryTable<SoundFunctions> library({"libsndfile.so.1"}, FindSound, "The sound library");
    return library;
}

}  // namespace

bool LoadSoundLibrary() {
    return Library().Load();
}

const SoundFunctions& SoundLibrary() {
    return Library().Get();
}
