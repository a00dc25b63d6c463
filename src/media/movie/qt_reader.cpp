/*
 * Decodes movie frames and copies them into the caller's image at that image's depth. `Open`
 * stores the size, rate and frame count, and `ReadFrame` relies on that count to bring a frame
 * number into range.
 */
#include "media/movie/qt_reader.h"

#include <algorithm>

#include "gfx/image/qk_image_ops.h"

namespace {

bool HasOnlySound(const char* path) {
    MediaInput input;
    return input.Open(path) && input.CountTracks(TrackKind::Video) == 0 && input.CountTracks(TrackKind::Sound) > 0;
}

void CopyToCorner(const QK_image& frame, const QK_image& image) {
    const QK_image from = frame.View(image.Bounds());
    const QK_image to = image.View(frame.Bounds());
    switch (image.pixelBits) {
        case 32: QK_ImageOps::Blit(&from, &to); break;
        case 16: QK_ImageOps::Dither32To16(&from, &to, true); break;
        case 15: QK_ImageOps::Dither32To15(&from, &to, true); break;
        case 8: QK_ImageOps::Dither32To8(&from, &to, true); break;
    }
}

}  // namespace

bool QTReader::Open(const char* path) {
    fCurrentFrame = -1;
    if (!fDecoder.Open(path))
        return HasOnlySound(path);
    fWidth = fDecoder.Width();
    fHeight = fDecoder.Height();
    fFramesPerSecond = static_cast<float>(fDecoder.FramesPerSecond());
    fFrameCount = fDecoder.FrameCount();
    return true;
}

bool QTReader::ReadFrame(int frame, const QK_image* image) {
    // With an image the number wraps round: in a movie of 10 frames, 23 reads frame 3, while -4
    // leaves a negative remainder and is raised to 0. Without one, the cap keeps `target + 1` from
    // overflowing.
    const int target = image ? std::max(frame % fFrameCount, 0) : std::min(frame, INT32_MAX - 1);
    // Set before decoding, so a frame that cannot be decoded is still stepped past.
    fCurrentFrame = target + 1;
    const QK_image pixels = image ? fDecoder.ReadFrame(target) : QK_image();
    if (!pixels.IsValid())
        return false;
    CopyToCorner(pixels, *image);
    return true;
}
