/*
 * Defines libsndfile's loader; this macro keeps the header from redirecting the function names.
 */
#define PANELVIA_SOUND_LOADER
#include "media/audio/sound_library.h"

PANELVIA_LIBRARY_LOADER(SoundFunctions, PANELVIA_SOUND_FUNCTIONS, LoadSoundLibrary, SoundLibrary, "The sound library",
                        "libsndfile.so.1")
