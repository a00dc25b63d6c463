#pragma once

// libsndfile and the codecs that it brings are opened on first use, so that a job that reads and writes no sound does
// not load them. Its functions are called through a table, under their own names: this header follows libsndfile's,
// and a new function goes into the list.

#include <sndfile.h>

#include "base/util/opened_libraries.h"

// clang-format off
#define PANELVIA_SOUND_FUNCTIONS(X)                                                                                    \
    X(sf_close) X(sf_error) X(sf_open) X(sf_open_fd) X(sf_readf_float) X(sf_readf_short) X(sf_write_float)             \
    X(sf_write_short)
// clang-format on

// libsndfile's table. Each road that opens a sound file loads it first, and fails as on a file that cannot be read
// when it cannot.
PANELVIA_LIBRARY_FUNCTIONS(SoundFunctions, PANELVIA_SOUND_FUNCTIONS, LoadSoundLibrary, SoundLibrary)

// The loader names the functions itself.
#ifndef PANELVIA_SOUND_LOADER
#define sf_close (SoundLibrary().sf_close)
#define sf_error (SoundLibrary().sf_error)
#define sf_open (SoundLibrary().sf_open)
#define sf_open_fd (SoundLibrary().sf_open_fd)
#define sf_readf_float (SoundLibrary().sf_readf_float)
#define sf_readf_short (SoundLibrary().sf_readf_short)
#define sf_write_float (SoundLibrary().sf_write_float)
#define sf_write_short (SoundLibrary().sf_write_short)
#endif
