/*
 * Opens one decoder for pictures and one for sound on the same path, and adds a descriptive stream
 * for whichever opened. Pictures are copied into the base class's pixel map. Sound is copied out
 * of the decoder's blocks, and the position kept between calls lets reading forwards continue
 * where it stopped.
 */
#include "movie_reading_file.h"

#include <algorithm>
#include <cstring>

namespace {

/// A stream that is only its description: the file does the reading.
template <class Stream, class StreamInfo>
class DescribedStream : public Stream {
public:
    DescribedStream(BMediaFile* file, const StreamInfo& info, double duration) : Stream(file, 0, duration) {
        this->fInfo = info;
        this->fValid = true;
    }
};

BMediaVideoStream* MakeStream(BMediaFile* file, const VideoDecoder& video) {
    BMediaVideoStreamInfo info;
    info.width = video.Width();
    info.height = video.Height();
    info.bitsPerPixel = 32;
    info.frameCount = video.FrameCount();
    info.framesPerSecond = video.FramesPerSecond();
    info.bottomUp = false;
    info.hasAlpha = video.HasAlpha();
    const double duration = info.frameCount / info.framesPerSecond;
    return new DescribedStream<BMediaVideoStream, BMediaVideoStreamInfo>(file, info, duration);
}

BMediaAudioStream* MakeStream(BMediaFile* file, const SoundDecoder& sound) {
    const SoundFormat& format = sound.Format();
    const BMediaAudioStreamInfo info{sound.EstimatedFrames(), format.sampleRate, format.channels, sizeof(float)};
    const double duration = static_cast<double>(info.frameCount) / format.sampleRate;
    return new DescribedStream<BMediaAudioStream, BMediaAudioStreamInfo>(file, info, duration);
}

}  // namespace

bool MovieReadingFile::Open() {
    if (fVideo.Open(FileName()))
        AddVideoStream(MakeStream(this, fVideo));
    if (fSound.Open(FileName()))
        AddAudioStream(MakeStream(this, fSound));
    return NumVideoStreams() + NumAudioStreams() > 0;
}

bool MovieReadingFile::GotoFrame(int frame) {
    const QK_image pixels = fVideo.ReadFrame(frame);
    const BPixMap* map = PixMap();
    if (!pixels.IsValid() || !map || !map->Valid())
        return false;
    CPB_Rect bounds;
    map->GetBounds(&bounds);
    // Only the part both pictures cover is copied, without scaling: a map 640 pixels wide under a
    // frame of 1920 takes the first 640 of each row. Each side steps by its own row length.
    const size_t rowBytes = std::min(bounds.Width(), pixels.width) * sizeof(Pixel32);
    for (int y = 0; y < std::min(bounds.Height(), pixels.height); ++y)
        std::memcpy(map->Bits() + ptrdiff_t{y} * map->RowBytes(), pixels.RowPtr(y), rowBytes);
    return true;
}

long MovieReadingFile::ReadAudioSamples(long firstFrame, long lastFrame, void* buffer) {
    if (NumAudioStreams() == 0 || firstFrame < 0)
        return 0;
    // Counted in single samples, with lastFrame included: stereo frames 0 to 99 give begin 0 and
    // end 200.
    const long begin = firstFrame * fSound.Format().channels;
    const long end = (lastFrame + 1) * fSound.Format().channels;
    // What lies before the current position is gone, so going back opens the sound again and
    // counts from 0.
    if (begin < fUnreadStart) {
        fUnread = {};
        fUnreadStart = 0;
        if (!fSound.Open(FileName()))
            return 0;
    }

    while (fUnreadStart < end) {
        if (fUnread.empty())
            fUnread = fSound.Read();
        if (fUnread.empty())
            break;
        // A pass either skips up to begin or copies up to end. With begin 200, end 400 and blocks
        // of 300, it drops 200, copies 100, then copies 100 of the next block and keeps 200 for
        // later.
        const bool skipping = fUnreadStart < begin;
        const long count = std::min<long>(fUnread.size(), (skipping ? begin : end) - fUnreadStart);
        if (!skipping)
            std::memcpy(static_cast<float*>(buffer) + (fUnreadStart - begin), fUnread.data(), count * sizeof(float));
        fUnread = fUnread.subspan(count);
        fUnreadStart += count;
    }
    // In bytes. If the sound ends before begin, the difference is negative and the result is 0.
    return std::max(fUnreadStart - begin, 0L) * sizeof(float);
}
