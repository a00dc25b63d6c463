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

/// The place in `sound` at `time` (in seconds of it), in samples, between two of them where it falls there: a sound
/// that begins between two samples of the output is heard from the first that follows, as it is played, not from the
/// nearest, which at a rate below the output's may be some samples later or earlier. A place within a millionth of a
/// sample of a whole one, but for the rounding of the time, is that one.
inline double PositionAtTime(const SampleView& sound, double time) {
    constexpr double kWholeSampleTolerance = 1e-6;
    const double position = time * sound.sampleRate * sound.channels;
    const double whole = std::round(position);
    return std::fabs(position - whole) < kWholeSampleTolerance ? whole : position;
}

/// What the frame at `index` gives an output channel. Of a sound that is not stereo, both get the first channel.
inline float SampleForChannel(const SampleView& sound, int index, int channel) {
    return sound.samples[sound.channels == kMixChannels ? index + channel : index];
}

/// Where a head that moves `step` frames of its sound for each of the output is heard: the frame that holds it, and how
/// far it is on the line to the next. A sound of another rate than the output's, or played faster or slower, is heard
/// on that line; held from one frame to the next it buzzed with the steps (a tone at 48 kHz with noise at -22 dB of
/// it, one at 8 kHz at -7 dB). A sound stepped whole frames is heard frame for frame.
struct HeardPlace {
    int index = 0;
    float between = 0;
};

inline HeardPlace PlaceHeard(const PlayHead& head, double step, int channels) {
    HeardPlace place{head.index, 0};
    if (step == std::floor(step))
        return place;
    place.between = head.Fraction(channels);
    // A head a hair short of a frame, by the rounding of the steps that brought it there, is at that frame: the first
    // frame of a sound is heard from its own time.
    constexpr float kWholeFrameTolerance = 1e-6f;
    if (place.between > 1 - kWholeFrameTolerance) {
        place.index += channels;
        place.between = 0;
    }
    return place;
}

/// What a sound gives an output channel at a place heard; the last frame is held.
inline float SampleHeard(const SampleView& sound, HeardPlace place, int channel) {
    const float sample = SampleForChannel(sound, place.index, channel);
    if (place.between <= 0 || place.index + sound.channels >= sound.count)
        return sample;
    return sample + (SampleForChannel(sound, place.index + sound.channels, channel) - sample) * place.between;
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
