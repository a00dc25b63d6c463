#pragma once

#include <memory>
#include <string>

#include "media/audio/sample_view.h"

/// Reads a whole sound file as floats or as 16-bit integers. The queries about time and level are about the floats.
class QK_AudioReader {
public:
    /// Reads nothing yet.
    explicit QK_AudioReader(const char* path);

    bool Read();
    bool ReadShort();
    /// Reads a headerless file as floats; see ReadRawSamples, whose bytes per sample are `encoding`.
    bool ReadSamples(int encoding, unsigned channels, unsigned frames, int rate);

    /// Sets SampleSize from one of libsndfile's encodings.
    void SetSampleSize(int encoding);

    /// Whether there are floats.
    bool IsValid() const { return fFloats != nullptr; }
    int NumChannels() const { return fChannels; }
    /// Both count frames times channels.
    int NumSamples() const { return fSampleCount; }
    int NumFrames() const { return fSampleCount; }
    int SampleRate() const { return fSampleRate; }
    /// Bits per sample in the file; 0 for a compressed one.
    int SampleSize() const { return fSampleSize; }
    /// The shorts after ReadShort, the floats after the other two.
    const void* Buffer() const;

    /// See SampleView.
    float Duration() const { return fFloatView.Duration(); }
    int TimeToSample(float time, bool clamp) const { return fFloatView.TimeToSample(time, clamp); }
    float GetAmplitude(float start, float length) const { return fFloatView.Amplitude(start, length); }
    float GetRMSAmplitude(float start, float length) const { return fFloatView.RMSAmplitude(start, length); }
    float GetMaxAmplitude(float start, float length) const { return fFloatView.MaxAmplitude(start, length); }

private:
    template <typename Sample>
    bool Decode(std::shared_ptr<Sample[]>& samples);
    void SetFormat(int frames, int channels, int rate, int encoding);
    void ActivateFloats();

    std::string fPath;
    int fChannels = 0;
    int fSampleCount = 0;
    int fSampleRate = 0;
    int fSampleSize = 0;
    std::shared_ptr<float[]> fFloats;
    std::shared_ptr<short[]> fShorts;
    SampleView fFloatView;
    bool fShortsActive = false;
};
