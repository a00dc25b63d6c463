#pragma once

#include <algorithm>
#include <cmath>

#include "media/audio/sample_view.h"

/// The rules of mixing, which playback and the exported soundtrack share.

constexpr int kMixChannels = 2;
constexpr int kLeftChannel = 0;
constexpr int kRightChannel = 1;

/// A place in a sound, which moves by fractions of a sample and is read a whole frame at a time.
struct PlayHead {
    int index = 0;  ///< The first sample of the current frame; negative before the sound starts.
    double exact = 0;

    void MoveTo(int sample) {
        index = sample;
        exact = sample;
    }

    /// Moves to a place between samples, which `Advance` then moves on from; `index` is the frame that holds it.
    void MoveTo(double position, int channels) {
        exact = position;
        index = FrameStart(position, channels);
    }

    /// Moves on by a number of frames, which need not be whole.
    void Advance(double frames, int channels) {
        exact += channels * frames;
        if (exact >= static_cast<double>(index) + channels)
            index = FrameStart(exact, channels);
    }

    bool IsInside(const SampleView& sound) const { return index >= 0 && index < sound.count; }

    /// How far the head has moved from its frame's start towards the next frame, from 0 to below 1.
    float Fraction(int channels) const {
        return channels < 1 ? 0.0f : std::clamp(float((exact - index) / channels), 0.0f, 1.0f);
    }
};

/// What the frame at `index` gives an output channel. Of a sound that is not stereo, both get the first channel.
inline float SampleForChannel(const SampleView& sound, int index, int channel) {
    return sound.samples[sound.channels == kMixChannels ? index + channel : index];
}

/// The gain of an output channel. A pan of 1 (right) or -1 (left) halves the other side, and twice that silences it.
inline float PanGain(float pan, int channel) {
    constexpr float kCentreTolerance = 0.000001f;
    const float away = channel == kLeftChannel ? pan : -pan;
    return away > kCentreTolerance ? std::max(1 - away / 2, 0.0f) : 1.0f;
}

/// Adds a sample to a mix so that samples of one sign approach full scale and do not pass it.
inline float MixSample(float mix, float sample) {
    if (mix < 0 && sample < 0)
        return mix + sample + mix * sample;
    if (mix > 0 && sample > 0)
        return mix + sample - mix * sample;
    return mix + sample;
}
