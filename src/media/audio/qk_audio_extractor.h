#pragma once

#include <memory>

#include "media/audio/sample_view.h"

/// A whole sound in memory, as interleaved floats between -1 and 1. Copies share the samples, which never change.
class QK_AudioExtractor {
public:
    /// Loads a file, with `reverse` last frame first. A null path, or a file that cannot be read, gives an empty sound.
    explicit QK_AudioExtractor(const char* path = nullptr, bool reverse = false);

    /// A sound made of samples that are already there.
    QK_AudioExtractor(std::shared_ptr<float[]> samples, int frames, int channels, int sampleRate);

    /// Loads a file that libsndfile knows; false for one that holds no samples. What the header promises and the file
    /// lacks is silence. A sound of more channels than two comes mixed to stereo at 44100 Hz, as `Extract` gives it,
    /// when FFmpeg reads it too.
    bool ReadSoundFile(const char* path);
    /// Loads the sound of a movie or any other file: all its tracks mixed to stereo at 44100 Hz, or failing that the
    /// first as a media plug-in reads it.
    bool Extract(const char* path);

    bool IsValid() const { return fSamples != nullptr; }
    /// The file goes on beyond the longest sound that is loaded, kMaxSoundFrames frames, and the rest is left out.
    bool IsCut() const { return fCut; }
    /// The file ends before its header says it does, and only what is there is heard: a WAV, AIFF, FLAC or Ogg file.
    bool EndsEarly() const { return fEndsEarly; }
    float Duration() const { return fView.Duration(); }
    int NumChannels() const { return fView.channels; }
    int NumFrames() const { return fView.channels > 0 ? fView.count / fView.channels : 0; }
    unsigned NumSamples() const { return static_cast<unsigned>(fView.count); }
    int SampleRate() const { return fView.sampleRate; }
    const float* Buffer() const { return fView.samples; }
    const SampleView& View() const { return fView; }

    /// See SampleView.
    int TimeToSample(float time, bool clamp) const { return fView.TimeToSample(time, clamp); }
    float GetAmplitude(float start, float length) const { return fView.Amplitude(start, length); }
    float GetRMSAmplitude(float start, float length) const { return fView.RMSAmplitude(start, length); }
    float GetMaxAmplitude(float start, float length) const { return fView.MaxAmplitude(start, length); }

private:
    bool MixAllTracks(const char* path);
    bool ExtractWithPlugins(const char* path);
    void ReverseFrames();

    std::shared_ptr<float[]> fSamples;
    SampleView fView;
    bool fCut = false;
    bool fEndsEarly = false;
};
