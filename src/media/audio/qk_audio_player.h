#pragma once

#include <mutex>

#include "media/audio/audio_system.h"
#include "media/audio/mixing.h"
#include "media/audio/qk_audio_extractor.h"

/// Plays one sound file in its own format. Times are in seconds. One thread controls it.
class QK_AudioPlayer {
public:
    /// Reads the whole file, but only while gAudioAvailable is set.
    explicit QK_AudioPlayer(const char* path);

    bool IsValid() const { return fSound.IsValid(); }
    float Duration() const { return fSound.Duration(); }

    void Play(bool loop);
    /// A rate below 1 slows the sound down; it is never played faster than it was recorded.
    void PlaySegment(float start, float duration, float rate);
    void Stop();
    bool IsPlaying() const;

    /// 0 unless it is playing.
    float CurrentTime() const;
    void SetCurTime(float time);
    void SetRateMultiplier(float rate);

    /// Always a sample of the sound.
    int TimeToSample(float time) const;

    /// See SampleView; these windows include their end.
    float GetAmplitude(float start, float length) const;
    float GetRMSAmplitude(float start, float length) const;
    float GetMaxAmplitude(float start, float length) const;

private:
    float Query(float (SampleView::*query)(float, float) const, float start, float length) const;
    void Start(int first, int end, bool loop);
    void Render(float* samples, int frames);

    const QK_AudioExtractor fSound;
    mutable std::mutex fLock;  ///< Guards what follows against the audio thread.
    PlayHead fHead;
    int fSegmentStart = 0;
    int fSegmentEnd = 0;
    float fRateMultiplier = 1;
    bool fPlaying = false;
    bool fLoop = false;
    LazyAudioStream fStream;  ///< Last, so that it closes before the rest goes.
};
