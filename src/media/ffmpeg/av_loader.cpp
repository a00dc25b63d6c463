/*
 * Loads FFmpeg's five libraries at run time, each by the major version of the headers compiled
 * against, since the layout of its structures may change between major versions.
 */
#define PANELVIA_AV_LOADER
#include "media/ffmpeg/av_library.h"

PANELVIA_LIBRARY_LOADER(AvFunctions, PANELVIA_AV_FUNCTIONS, LoadAvLibraries, Av, "The movie libraries",
                        "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                        "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
                        "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
                        "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                        "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR))
