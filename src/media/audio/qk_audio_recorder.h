#pragma once

#include <atomic>
#include <memory>

#include "media/audio/audio_system.h"
#include "media/audio/qk_audio_extractor.h"

/// Records one take of mono sound from an input device. One thread controls it.
class QK_AudioRecorder {
public:
    /// Input after this many seconds is dropped.
    static constexpr int kLongestTake = 320;

    /// Records at the rate that the device prefers.
    explicit QK_AudioRecorder(int device = kDefaultAudioDevice);

    /// Starts a new take; false when the device cannot be used, and the last take is kept. Copies of earlier takes
    /// stay as they are.
    bool Record();
    void Stop();
    bool IsRecording() const { return fRecording; }

    /// The length of the take in seconds while recording, else 0.
    float CurrentTime() const;
    float SampleToTime(int sample) const;

    /// The take so far. The object belongs to the recorder and is brought up to date by each call.
    QK_AudioExtractor* SoundData();

private:
    void Capture(const float* samples, int count);

    const int fSampleRate;
    bool fRecording = false;
    /// Room for the longest take, so that it never moves under a reader. Only what is written costs memory.
    std::shared_ptr<float[]> fSamples;
    std::atomic<int> fCount{0};  ///< Raised by the audio thread after it has written the samples.
    QK_AudioExtractor fSound;
    LazyAudioStream fStream;  ///< Last, so that it closes before the rest goes.
};
