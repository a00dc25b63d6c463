/*
 * Opens movies, converts pictures to another depth and gives the tint for unselected ones; the
 * global settings are read on each call, so a change counts from the next one.
 */
#include "engine/layer/image/picture_support.h"

#include "engine/vexo_globals.h"
#include "gfx/image/qk_image_ops.h"
#include "media/movie/qk_movie_reader.h"

std::unique_ptr<QK_MovieReader> OpenMovie(const char* path) {
    auto reader = std::make_unique<QK_MovieReader>();
    // Set before Open, so that it already holds while the file is being opened.
    reader->fHardwareAcceleration = VexoGlobals::MediaHardwareAccelerationEnabled;
    return reader->Open(path) ? std::move(reader) : nullptr;
}

void ConvertDepth(const QK_image* source, const QK_image* destination) {
    switch (destination->pixelBits) {
        case 8: return QK_ImageOps::Dither32To8(source, destination, true);
        case 15: return QK_ImageOps::Dither32To15(source, destination, true);
        case 16: return QK_ImageOps::Dither32To16(source, destination, true);
        default: return QK_ImageOps::Blit(source, destination);
    }
}

rgb_color UnselectedPictureTint() {
    // 192 of 255 lets about a quarter of the picture show through.
    constexpr uint8_t kOpacity = 192;
    return {VexoGlobals::BackCol.r, VexoGlobals::BackCol.g, VexoGlobals::BackCol.b, kOpacity};
}
