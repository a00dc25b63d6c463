#pragma once

#include "media/ffmpeg/sound_decoder.h"
#include "media/ffmpeg/video_decoder.h"
#include "media/plugin/b_media_file.h"

/// Offers the first video track and the first sound track of a file. Samples are floats.
class MovieReadingFile : public BMediaFile {
public:
    using BMediaFile::BMediaFile;

    /// False when there is neither.
    bool Open();

    bool GotoFrame(int frame) override;
    long ReadAudioSamples(long firstFrame, long lastFrame, void* buffer) override;

private:
    VideoDecoder fVideo;
    SoundDecoder fSound;
    std::span<const float> fUnread;  ///< What is left of the decoder's last delivery.
    long fUnreadStart = 0;           ///< In samples from the start of the sound.
};
