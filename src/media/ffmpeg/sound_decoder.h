#pragma once

#include <array>
#include <span>
#include <vector>

#include "media/ffmpeg/media_input.h"

struct SoundFormat {
    int sampleRate = 0;
    int channels = 0;
};

/// Delivers one sound track of a file from start to end, as interleaved floats. A track that begins later than its
/// movie is led in with silence.
class SoundDecoder {
public:
    /// Without a format the track keeps its own.
    bool Open(const char* path, int track = 0, SoundFormat format = {});

    /// Those of the whole file.
    int CountTracks() const { return fInput.CountTracks(TrackKind::Sound); }
    const SoundFormat& Format() const { return fFormat; }
    /// What the file's header promises; 0 when it does not say.
    int64_t EstimatedFrames() const;

    /// The next samples, in whole frames and good until the next call; none at the end.
    std::span<const float> Read();

private:
    bool PrepareResampler();
    void Resample(const AVFrame* frame);
    int64_t FramesIn(double seconds) const;

    MediaInput fInput;
    SoundFormat fFormat;
    AvPointer<AVFrame> fDecoded;
    AvPointer<SwrContext> fResampler;
    std::array<int, 3> fResampledFrom{};  ///< Sample format, rate and channels.
    int64_t fLeadIn = 0;                  ///< Frames of silence, in all and still to come.
    int64_t fLeadInLeft = 0;
    bool fEnded = false;
    std::vector<float> fSamples;
};
