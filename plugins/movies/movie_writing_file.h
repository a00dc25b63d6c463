#pragma once

#include "media/ffmpeg/media_output.h"
#include "media/ffmpeg/sound_encoder.h"
#include "media/ffmpeg/video_encoder.h"
#include "media/plugin/b_media_file.h"

/// Writes a movie as a preset of presets.xml describes it. Frames and sound follow one another without gaps, so their
/// times are not needed.
class MovieWritingFile : public BMediaFile {
public:
    using BMediaFile::BMediaFile;

    /// Opens the file, as the preset names its container.
    bool SetPreset(const BMediaPreset& preset) override;
    bool AddVideoOutputStream(unsigned width, unsigned height, unsigned bitsPerPixel) override;
    bool AddAudioOutputStream(unsigned sampleRate, unsigned channels, unsigned bitsPerSample) override;
    bool BeginWriting() override { return fOutput.Begin(); }
    bool WriteFrame(double start, double end, const void* pixels) override;
    bool WriteSound(double start, double end, const void* samples, long frames) override;
    bool EndWriting() override;

private:
    MediaOutput fOutput;
    VideoEncoder fVideo;
    SoundEncoder fSound;
    QK_image fFrame;
    int fChannels = 0;  ///< 0 without sound.
    std::vector<float> fSamples;
};
