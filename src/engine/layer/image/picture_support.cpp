#include "engine/layer/image/picture_support.h"

#include "engine/vexo_globals.h"
#include "media/movie/qk_movie_reader.h"

std::unique_ptr<QK_MovieReader> OpenMovie(const char* path) {
    auto reader = std::make_unique<QK_MovieReader>();
    reader->fHardwareAcceleration = VexoGlobals::MediaHardwareAccelerationEnabled;
    return reader->Open(path) ? std::move(reader) : nullptr;
}

rgb_color UnselectedPictureTint() {
    constexpr uint8_t kOpacity = 192;
    return {VexoGlobals::BackCol.r, VexoGlobals::BackCol.g, VexoGlobals::BackCol.b, kOpacity};
}
