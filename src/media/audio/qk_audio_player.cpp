/*
 * Loads one sound and hands its samples to the audio thread unmixed, one frame at a time. Play and
 * PlaySegment both go through Start, which sets the stretch and the head under fLock before it
 * starts the stream; Render then copies frames until the end of the stretch, where it loops or
 * stops. The sound itself never changes after construction, so it is read without the lock.
 */
#include "media/audio/qk_audio_player.h"

#include <algorithm>

namespace {

constexpr float kNormalRate = 0.999999f;

// Without audio the sound stays empty, so Start finds nothing to play and returns.
QK_AudioExtractor LoadIfAudible(const char* path) {
    QK_AudioExtractor sound;
    if (gAudioAvailable)
        sound.ReadSoundFile(path);
    return sound;
}

}  // namespace

QK_AudioPlayer::QK_AudioPlayer(const char* path)
    : fSound(LoadIfAudible(path)),
      fStream({kDefaultAudioDevice, fSound.NumChannels(), fSound.SampleRate(),
               [this](float* samples, int frames) { Render(samples, frames); }, nullptr}) {}

void QK_AudioPlayer::Play(bool loop) {
    Start(0, fSound.View().count, loop);
}

void QK_AudioPlayer::PlaySegment(float start, float duration, float rate) {
    SetRateMultiplier(rate);
    Start(TimeToSample(start), TimeToSample(start + duration), false);
}

void QK_AudioPlayer::Start(int first, int end, bool loop) {
    // Covers an empty sound and a segment without length; whatever is playing already goes on.
    if (first >= end || !fStream.Open())
        return;
    {
        const std::lock_guard guard(fLock);
        fSegmentStart = FrameStart(first, fSound.NumChannels());
        fSegmentEnd = end;
        fHead.MoveTo(fSegmentStart);
        fLoop = loop;
        fPlaying = true;
    }
    if (!fStream.Start())
        Stop();
}

void QK_AudioPlayer::Stop() {
    fStream.Stop();
    const std::lock_guard guard(fLock);
    fPlaying = false;
}

bool QK_AudioPlayer::IsPlaying() const {
    const std::lock_guard guard(fLock);
    return fPlaying;
}

float QK_AudioPlayer::CurrentTime() const {
    const std::lock_guard guard(fLock);
    return fPlaying ? TimeOfSample(fHead.index, fSound.NumChannels(), fSound.SampleRate()) : 0.0f;
}

void QK_AudioPlayer::SetCurTime(float time) {
    const std::lock_guard guard(fLock);
    fHead.MoveTo(FrameStart(TimeToSample(time), fSound.NumChannels()));
}

void QK_AudioPlayer::SetRateMultiplier(float rate) {
    const std::lock_guard guard(fLock);
    // Anything above the threshold becomes exactly 1, so 1.5 plays at 1 while 0.5 stays.
    fRateMultiplier = rate > kNormalRate ? 1.0f : rate;
}

int QK_AudioPlayer::TimeToSample(float time) const {
    return fSound.TimeToSample(std::max(time, 0.0f), true);
}

float QK_AudioPlayer::GetAmplitude(float start, float length) const {
    return Query(&SampleView::Amplitude, start, length);
}

float QK_AudioPlayer::GetRMSAmplitude(float start, float length) const {
    return Query(&SampleView::RMSAmplitude, start, length);
}

float QK_AudioPlayer::GetMaxAmplitude(float start, float length) const {
    return Query(&SampleView::MaxAmplitude, start, length);
}

float QK_AudioPlayer::Query(float (SampleView::*query)(float, float) const, float start, float length) const {
    SampleView view = fSound.View();
    view.windowsIncludeEnd = true;
    // The part before the sound is cut off: a start of -0.5 and a length of 2 ask for 1.5 seconds
    // from 0.
    const float timeBeforeSound = std::max(-start, 0.0f);
    return (view.*query)(start + timeBeforeSound, length - timeBeforeSound);
}

void QK_AudioPlayer::Render(float* samples, int frames) {
    const int channels = fSound.NumChannels();
    std::fill_n(samples, frames * channels, 0.0f);
    const std::lock_guard guard(fLock);
    for (int frame = 0; frame < frames && fPlaying; ++frame) {
        std::copy_n(fSound.Buffer() + fHead.index, channels, samples + frame * channels);
        fHead.Advance(fRateMultiplier, channels);
        // The head goes back either way; without a loop fPlaying turns false, which ends the
        // copying and leaves the rest of the buffer silent.
        if (fHead.index >= fSegmentEnd) {
            fHead.MoveTo(fSegmentStart);
            fPlaying = fLoop;
        }
    }
}
