/*
 * Defines the loader for the Ogg Vorbis encoder's table, naming three libraries.
 */
#include "media/audio/vorbis_library.h"

PANELVIA_LIBRARY_LOADER(VorbisFunctions, PANELVIA_VORBIS_FUNCTIONS, LoadVorbisLibrary, VorbisLibrary,
                        "The Ogg Vorbis encoder", "libvorbisenc.so.2", "libvorbis.so.0", "libogg.so.0")
