#pragma once

#include <vector>

#include "media/ffmpeg/encoding_thread.h"
#include "media/ffmpeg/media_output.h"
#include "media/ffmpeg/sound_encoder.h"
#include "media/ffmpeg/video_encoder.h"
#include "media/plugin/b_media_file.h"

/// Writes a movie as a preset of presets.xml describes it. Frames and sound follow one another without gaps, so their
/// times are not needed. The sound is encoded on a thread of its own, so that the frames need not wait for it.
class MovieWritingFile : public BMediaFile {
public:
    using BMediaFile::BMediaFile;

    /// Opens the file, as the preset names its container.
    bool SetPreset(const BMediaPreset& preset) override;
    bool AddVideoOutputStream(unsigned width, unsigned height, unsigned bitsPerPixel) override;
    bool AddAudioOutputStream(unsigned sampleRate, unsigned channels, unsigned bitsPerSample) override;
    bool BeginWriting() override { return fOutput.Begin(); }
    bool WriteFrame(double start, double end, const void* pixels) override;
    bool TakesYuv420Frames() const override { return fVideo.TakesYuv420(); }
    bool WriteFrame(double start, double end, Yuv420Image& frame) override;
    bool WriteSound(double start, double end, const void* samples, long frames) override;
    bool EndWriting() override;
    int ErrorNumber() const override { return fOutput.ErrorNumber(); }

private:
    bool FinishSound();

    MediaOutput fOutput;
    VideoEncoder fVideo;
    SoundEncoder fSound;
    QK_image fFrame;
    int fChannels = 0;  ///< 0 without sound.

    /// The sound of this many frames may wait for its thread; more would only hold memory.
    static constexpr size_t kMostWaitingSound = 8;
    /// Each item what came with a frame. Last, so that it stops before the encoders go; what still waits is dropped
    /// with the file.
    EncodingThread<std::vector<float>> fSoundThread{
        kMostWaitingSound, [this](std::vector<float>& samples) { return fSound.AddSamples(samples); }};
};
