/*
 * Mixes tracks into stereo on the audio thread while the control thread starts, moves and stops
 * them, with fLock between the two. Play and PlaySegment set the clock, place every track's head
 * from it and only then start the stream, which calls Render for each buffer. Render mixes one
 * frame, then moves the clock and the heads together, so they keep in step without being placed
 * again. Clock positions count interleaved samples: one second is 88200.
 */
#include "media/audio/qk_audio_mixer.h"

#include <algorithm>

namespace {

constexpr float kQuietestVolume = 0.001f;

}  // namespace

QK_AudioMixer::QK_AudioMixer()
    : fStream({kDefaultAudioDevice, kMixChannels, kSampleRate,
               [this](float* samples, int frames) { Render(samples, frames); }, nullptr}) {}

QK_AudioTrack* QK_AudioMixer::AddTrack(const QK_AudioExtractor* sound, float offset, void* userData) {
    if (!sound || CountTracks() >= kMaxTracks)
        return nullptr;
    auto track = std::make_unique<QK_AudioTrack>();
    track->fSound = sound;
    track->fSamples = *sound;
    track->fOffset = offset;
    track->fUserData = userData;

    const std::lock_guard guard(fLock);
    // While playing, a track from its first sample would be heard from its opening until the clock is set again.
    PlaceAtClock(*track);
    return fTracks.emplace_back(std::move(track)).get();
}

void QK_AudioMixer::RemoveTrack(const QK_AudioExtractor* sound) {
    const std::lock_guard guard(fLock);
    const auto track = std::ranges::find(fTracks, sound, &QK_AudioTrack::fSound);
    if (track != fTracks.end())
        fTracks.erase(track);
}

void QK_AudioMixer::RemoveAllTracks() {
    const std::lock_guard guard(fLock);
    fTracks.clear();
}

QK_AudioTrack* QK_AudioMixer::Track(int index) const {
    return index >= 0 && index < CountTracks() ? fTracks[index].get() : nullptr;
}

void QK_AudioMixer::Play(float start) {
    if (fTracks.empty() || !fStream.Open())
        return;
    {
        const std::lock_guard guard(fLock);
        MoveTo(start);
        // Clears the end left by an earlier PlaySegment, which would stop this playback too. The
        // rate stays as it was last set.
        fSegmentEnd = 0;
        fPlaying = true;
    }
    StartStream();
}

void QK_AudioMixer::PlaySegment(float start, float duration, float rate) {
    if (fTracks.empty() || !fStream.Open())
        return;
    {
        const std::lock_guard guard(fLock);
        MoveTo(start);
        // The duration is measured on the clock, so 1.5 seconds from 2 end at sample 308700, and
        // at rate 0.5 take 3 seconds to hear.
        fSegmentEnd = TimeToSample(start + duration);
        fRateMultiplier = rate;
        fPlaying = true;
    }
    StartStream();
}

void QK_AudioMixer::StartStream() {
    // Playback that followed a clock which never moves would stand still.
    if (!fStream.Start())
        Stop(false);
}

void QK_AudioMixer::Stop(bool stopStream) {
    // Before the lock is taken: Render needs the same lock, so a stop that waited for it to return
    // would hang.
    if (stopStream)
        fStream.Stop();
    const std::lock_guard guard(fLock);
    fPlaying = false;
}

bool QK_AudioMixer::IsPlaying() {
    const std::lock_guard guard(fLock);
    // Render notices the end only when it is next called, so the answer is worked out here as
    // well.
    if (SegmentIsOver())
        fPlaying = false;
    return fPlaying;
}

void QK_AudioMixer::Mute(bool muted) {
    const std::lock_guard guard(fLock);
    fMuted = muted;
}

float QK_AudioMixer::CurrentTime() const {
    const std::lock_guard guard(fLock);
    return fPlaying && !fTracks.empty() ? SampleToTime(fClock.index) : 0.0f;
}

void QK_AudioMixer::SetCurTime(float time) {
    const std::lock_guard guard(fLock);
    if (!fTracks.empty())
        MoveTo(time);
}

void QK_AudioMixer::SetRateMultiplier(float rate) {
    const std::lock_guard guard(fLock);
    if (!fTracks.empty())
        fRateMultiplier = rate;
}

int QK_AudioMixer::TimeToSample(float time) const {
    return std::max(SampleAtTime(time, kMixChannels, kSampleRate), 0);
}

float QK_AudioMixer::SampleToTime(int sample) const {
    return TimeOfSample(sample, kMixChannels, kSampleRate);
}

void QK_AudioMixer::MoveTo(float time) {
    fClock.MoveTo(TimeToSample(time));
    // Each sound is placed where it is at the clock's sample, between two of its own, as the exported soundtrack
    // places it. Rounded to the nearest of its own samples, a sound was heard up to half of one early or late each
    // time the clock was set, so that it jumped back and forth while playback followed the frames.
    for (const auto& track : fTracks)
        PlaceAtClock(*track);
}

void QK_AudioMixer::PlaceAtClock(QK_AudioTrack& track) const {
    // With the clock at sample 88200, an offset of 0.25 and a speed of 2, the sound is placed at
    // (1 - 0.25) * 2 = 1.5 seconds of its own time.
    const double clockTime = double(fClock.index) / (kMixChannels * kSampleRate);
    const SampleView& sound = track.fSamples.View();
    track.fHead.MoveTo(PositionAtTime(sound, (clockTime - track.fOffset) * track.fSpeed), sound.channels);
}

bool QK_AudioMixer::SegmentIsOver() const {
    return fSegmentEnd > 0 && fClock.index >= fSegmentEnd;
}

void QK_AudioMixer::Render(float* samples, int frames) {
    std::fill_n(samples, frames * kMixChannels, 0.0f);
    const std::lock_guard guard(fLock);
    for (int frame = 0; frame < frames; ++frame) {
        // Tested for each frame, so a segment can end inside a buffer; the rest of it keeps the
        // zeros written above.
        if (SegmentIsOver())
            fPlaying = false;
        if (!fPlaying)
            return;
        if (!fMuted)
            MixFrame(samples + frame * kMixChannels);
        AdvanceOneFrame();
    }
}

double QK_AudioMixer::Step(const QK_AudioTrack& track) const {
    // A sound of 22050 Hz has a ratio of 0.5; at speed 1.5 and normal rate it moves 0.75 of a
    // frame per output frame.
    const double rateRatio = static_cast<double>(track.fSamples.View().sampleRate) / kSampleRate;
    return fRateMultiplier * rateRatio * track.fSpeed;
}

void QK_AudioMixer::MixFrame(float* frame) const {
    for (const auto& track : fTracks) {
        const SampleView& sound = track->fSamples.View();
        // Read once per frame, since the control thread may change it between the two channels.
        const float volume = track->fVolume;
        // Skipping a track here leaves its head running, as AdvanceOneFrame moves them all; it
        // comes back in at the right place.
        if (!track->fHead.IsInside(sound) || volume < kQuietestVolume)
            continue;
        const float pan = track->fPan;
        const HeardPlace place = PlaceHeard(track->fHead, Step(*track), sound.channels);
        if (place.index >= sound.count)
            continue;
        for (int channel = 0; channel < kMixChannels; ++channel) {
            const float sample = SampleHeard(sound, place, channel);
            frame[channel] = MixSample(frame[channel], sample * PanGain(pan, channel) * volume);
        }
    }
}

void QK_AudioMixer::AdvanceOneFrame() {
    fClock.Advance(fRateMultiplier, kMixChannels);
    for (const auto& track : fTracks)
        track->fHead.Advance(Step(*track), track->fSamples.View().channels);
}
