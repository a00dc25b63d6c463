#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "media/audio/audio_system.h"
#include "media/audio/mixing.h"
#include "media/audio/qk_audio_extractor.h"

/// One sound in a QK_AudioMixer. Its public fields may be changed at any time.
class QK_AudioTrack {
public:
    const QK_AudioExtractor* fSound = nullptr;  ///< As given to AddTrack; the mixer only compares it.
    void* fUserData = nullptr;
    double fOffset = 0;                ///< Where the sound starts on the mixer's clock; applied when the time is set.
    std::atomic<float> fVolume{1.0f};  ///< Linear gain.
    std::atomic<float> fPan{0.0f};     ///< See PanGain.
    std::atomic<float> fSpeed{1.0f};

private:
    friend class QK_AudioMixer;

    QK_AudioExtractor fSamples;  ///< Keeps them alive for the audio thread, whatever becomes of fSound.
    PlayHead fHead;
};

/// Plays several sounds at once, and is the clock of playback. Times are in seconds. One thread controls it.
///
/// Without an output device it never plays and its clock stays at 0.
class QK_AudioMixer {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kMaxTracks = 512;

    QK_AudioMixer();

    /// Null when the mixer is full. The track lives until it is removed, and is placed when the time is next set.
    QK_AudioTrack* AddTrack(const QK_AudioExtractor* sound, float offset, void* userData);
    /// Removes the first track that holds `sound`.
    void RemoveTrack(const QK_AudioExtractor* sound);
    void RemoveAllTracks();
    int CountTracks() const { return static_cast<int>(fTracks.size()); }
    /// Null when there is no such track.
    QK_AudioTrack* Track(int index) const;

    /// Plays until stopped from `start` on the clock, each sound placed there by its offset before the stream starts,
    /// since a device may ask for its first buffer at once.
    void Play(float start = 0);
    /// Plays a stretch of the clock at `rate` times the normal speed, and stops by itself.
    void PlaySegment(float start, float duration, float rate);
    /// A stream that is left running plays silence, which makes the next start immediate.
    void Stop(bool stopStream);
    bool IsPlaying();
    /// While muted the clock still runs.
    void Mute(bool muted);

    /// 0 unless it is playing.
    float CurrentTime() const;
    void SetCurTime(float time);
    void SetRateMultiplier(float rate);

    int TimeToSample(float time) const;
    float SampleToTime(int sample) const;

private:
    void StartStream();
    void MoveTo(float time);
    void PlaceAtClock(QK_AudioTrack& track) const;
    bool SegmentIsOver() const;
    void Render(float* samples, int frames);
    /// Frames of a track's sound for each frame of the output: its rate, its speed and the playing rate.
    double Step(const QK_AudioTrack& track) const;
    void MixFrame(float* frame) const;
    void AdvanceOneFrame();

    /// Shared with the audio thread, which holds it for one buffer. Nobody waits for anything while holding it.
    mutable std::mutex fLock;
    std::vector<std::unique_ptr<QK_AudioTrack>> fTracks;
    PlayHead fClock;
    int fSegmentEnd = 0;  ///< A sample of the clock; 0 when playing does not end by itself.
    double fRateMultiplier = 1;
    bool fPlaying = false;
    bool fMuted = false;
    LazyAudioStream fStream;  ///< Last, so that it closes before the rest goes.
};
