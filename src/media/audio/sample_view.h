#pragma once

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

/// The integer part of a position in samples, lowered to the start of its frame; it saturates far beyond any sound.
int FrameStart(double position, int channels);

/// The first sample of the frame at `time`, which may be negative.
int SampleAtTime(float time, int channels, int sampleRate);

/// The time of a sample; 0 for a format without samples.
float TimeOfSample(int sample, int channels, int sampleRate);
