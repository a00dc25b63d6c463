#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

/// The longest sound that is loaded, about 20 minutes at 44100 Hz. The rest of a longer file is cut.
constexpr int64_t kMaxSoundFrames = 53'000'000;

/// Interleaved float samples that belong to someone else, and the questions that can be asked of them.
/// A "sample" is one channel of one frame. Times are in seconds. Without samples every answer is 0.
struct SampleView {
    const float* samples = nullptr;
    int count = 0;
    int channels = 0;
    int sampleRate = 0;
    /// Whether an amplitude window also covers the sample at its end.
    bool windowsIncludeEnd = false;

    float Duration() const;

    /// The first sample of the frame at `time`. With `clamp`, any time outside the sound gives its last sample.
    int TimeToSample(float time, bool clamp) const;

    /// Mean, root mean square and largest magnitude in a window. Samples beyond full scale count as silence;
    /// the largest of a window that has no others is kNoAmplitude.
    float Amplitude(float start, float length) const;
    float RMSAmplitude(float start, float length) const;
    float MaxAmplitude(float start, float length) const;

    static constexpr float kNoAmplitude = -1000000.0f;
};

/// The sample at or below a position in samples, lowered to the start of its frame; it saturates far beyond any sound.
/// Below 0, before a sound starts, it is lowered too: the sound's first sample is not reached until its position is.
/// Inline, since a mix asks it about once a sample of every sound that it plays.
inline int FrameStart(double position, int channels) {
    constexpr double kFarthestPosition = 2'147'000'000.0;
    if (channels < 1 || std::isnan(position))
        return 0;
    const int sample = static_cast<int>(std::floor(std::clamp(position, -kFarthestPosition, kFarthestPosition)));
    // Mono and stereo, the sounds there are, without a division: in two's complement, clearing the lowest bit lowers
    // a negative sample to its frame's start as well.
    if (channels == 1)
        return sample;
    if (channels == 2)
        return sample & ~1;
    const int remainder = sample % channels;
    return sample - (remainder < 0 ? remainder + channels : remainder);
}

/// The first sample of the frame at `time`, which may be negative.
int SampleAtTime(float time, int channels, int sampleRate);

/// The time of a sample; 0 for a format without samples.
float TimeOfSample(int sample, int channels, int sampleRate);
