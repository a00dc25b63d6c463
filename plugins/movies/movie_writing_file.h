#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "media/ffmpeg/media_output.h"
#include "media/ffmpeg/sound_encoder.h"
#include "media/ffmpeg/video_encoder.h"
#include "media/plugin/b_media_file.h"

/// Writes a movie as a preset of presets.xml describes it. Frames and sound follow one another without gaps, so their
/// times are not needed. The sound is encoded on a thread of its own, so that the frames need not wait for it.
class MovieWritingFile : public BMediaFile {
public:
    using BMediaFile::BMediaFile;
    ~MovieWritingFile() override;

    /// Opens the file, as the preset names its container.
    bool SetPreset(const BMediaPreset& preset) override;
    bool AddVideoOutputStream(unsigned width, unsigned height, unsigned bitsPerPixel) override;
    bool AddAudioOutputStream(unsigned sampleRate, unsigned channels, unsigned bitsPerSample) override;
    bool BeginWriting() override { return fOutput.Begin(); }
    bool WriteFrame(double start, double end, const void* pixels) override;
    bool WriteSound(double start, double end, const void* samples, long frames) override;
    bool EndWriting() override;

private:
    void EncodeSound(std::stop_token stop);
    bool FinishSound();

    MediaOutput fOutput;
    VideoEncoder fVideo;
    SoundEncoder fSound;
    QK_image fFrame;
    int fChannels = 0;  ///< 0 without sound.

    std::mutex fSoundLock;  ///< Guards what follows, but the thread.
    std::condition_variable_any fSoundChanged;
    std::deque<std::vector<float>> fWaitingSound;  ///< Each what came with a frame.
    bool fEncodingSound = false;
    bool fSoundFailed = false;
    std::jthread fSoundThread;  ///< Started with the first sound.
};
