#define PANELVIA_AV_LOADER
#include "media/ffmpeg/av_library.h"

namespace {

void FindAv(OpenedLibraries& libraries, AvFunctions& table, bool& found) {
    PANELVIA_AV_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
}

const LibraryTable<AvFunctions>& Library() {
    static const LibraryTable<AvFunctions> library(
        {
            "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
            "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
            "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
            "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
            "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
        },
        FindAv, "The movie libraries");
    return library;
}

}  // namespace

bool LoadAvLibraries() {
    return Library().Load();
}

const AvFunctions& Av() {
    return Library().Get();
}
