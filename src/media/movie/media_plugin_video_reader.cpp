/*
 * Reads movie frames through a media plug-in. Open picks the first video stream and records its
 * properties; ReadFrame then seeks, wraps the plug-in's own pixel map as an image and copies it
 * out.
 */
#include "media/movie/media_plugin_video_reader.h"

#include <algorithm>
#include <cmath>

#include "gfx/image/qk_image_ops.h"
#include "media/movie/movie_errors.h"
#include "media/movie/plugin_source.h"
#include "media/plugin/b_media_plugin.h"

bool MediaPluginVideoReader::Open(const char* path) {
    if (!CheckPluginSource(path, this))
        return false;
    fFile.reset(BMediaPlugin::OpenMediaFile(path, kOpenForReading, fHardwareAcceleration ? 0 : kNoHardwareDecoding));
    if (!fFile)
        return kErrorCannotOpenReader.RaiseOn(this);

    const bool hasVideo = fFile->NumVideoStreams() > 0;
    const bool hasAudio = fFile->NumAudioStreams() > 0;
    if (hasVideo && !SelectVideo())
        return kErrorCannotOpenReader.RaiseOn(this);
    if (hasAudio)
        fFile->SetCurrentAudioStream(0);
    return hasVideo || (hasAudio ? kErrorNoVideoStream : kErrorNoStreams).RaiseOn(this);
}

bool MediaPluginVideoReader::SelectVideo() {
    fFile->SetCurrentVideoStream(0);
    const BMediaVideoStreamInfo& info = *fFile->VideoStream(BMediaFile::kCurrentStream)->Info();
    // Asks for the stream's own size in 32 bits, the layout in which ReadFrame wraps the map.
    fFile->SetPixelFormat(info.width, info.height, 32, kChannelFormatARGB);
    if (!fFile->PixMap() || !fFile->PixMap()->Valid())
        return false;

    fWidth = static_cast<int>(info.width);
    fHeight = static_cast<int>(info.height);
    // At least 1, because ReadFrame takes the remainder by it.
    fFrameCount = std::max(info.frameCount, 1);
    // Callers divide by the rate, so a very slow movie must not round to 0.
    fFramesPerSecond = static_cast<float>(std::max(1.0, std::round(info.framesPerSecond)));
    // Kept unrounded: 23.976 stays so here, while fFramesPerSecond becomes 24.
    fExactFramesPerSecond = info.framesPerSecond > 0 ? info.framesPerSecond : 0;
    fHasAlpha = info.hasAlpha;
    fBottomUp = info.bottomUp;
    return true;
}

bool MediaPluginVideoReader::ReadFrame(int frame, const QK_image* image) {
    // Numbers past the end wrap round: of 100 frames, 250 gives frame 50.
    const int target = static_cast<int>(static_cast<unsigned>(frame) % fFrameCount);
    if (fWidth == 0 || !GotoFrame(target))
        return false;

    const BPixMap& map = *fFile->PixMap();
    QK_image pixels{map.Bits(), fWidth, fHeight, 32, sizeof(Pixel32), map.RowBytes()};
    // Starts at the last row in memory and steps backwards, so row 0 is the top one. The row
    // pointer has to be taken before the stride is negated.
    if (fBottomUp) {
        pixels.bits = pixels.RowPtr(fHeight - 1);
        pixels.rowBytes = -pixels.rowBytes;
    }
    // Writes into the plug-in's map itself, before the copy, so the caller gets opaque pixels.
    if (!fHasAlpha)
        QK_ImageOps::SetAlpha(&pixels, 255);
    QK_ImageOps::Blit(&pixels, image);
    fCurrentFrame = target;
    return true;
}
