#include "engine/document/soundtrack_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/layer/audio/audio_layer.h"

namespace {

/// A sound that is no further from where it should be plays on undisturbed. In seconds.
constexpr double kSyncTolerance = 0.0001;

}  // namespace

SoundtrackMixer::SoundtrackMixer(std::span<VexoLayer* const> layers, float fps, int firstFrame, int sampleRate)
    : fFps(fps),
      fStartTime((firstFrame - 1.0) / fps),
      fSecondsPerSample(1.0 / sampleRate),
      fTime(fStartTime),
      fFrame(firstFrame) {
    for (VexoLayer* layer : layers) {
        auto& audio = static_cast<AudioLayer&>(*layer);
        if (fTracks.size() == kMaxTracks || !audio.IsFullyVisible() || audio.IsSilent() || !audio.AudioData())
            continue;
        const SampleView& sound = audio.AudioData()->View();
        const float rate = audio.PlaybackRate();
        Track track = {&audio, sound, -double(audio.TotalTimingOffset()) / fps,
                       double(sound.sampleRate) / sampleRate * rate, rate};
        track.fHead.MoveTo(PositionAtTime(sound, (fTime - track.fOffset) * rate), sound.channels);
        fTracks.push_back(track);
    }
    // The first frame sounds as its layers are set there, as every later one does.
    FollowFrame(firstFrame);
}

void SoundtrackMixer::MixFrame(float* frame) {
    float left = 0;
    float right = 0;
    for (Track& track : fTracks) {
        const HeardPlace place = PlaceHeard(track.fHead, track.fStep, track.fSound.channels);
        if (place.index >= 0 && place.index < track.fSound.count) {
            // As `SampleHeard` gives them, each scaled by its gain first and then by the volume.
            const float leftSample = SampleHeard(track.fSound, place, kLeftChannel);
            const float rightSample = SampleHeard(track.fSound, place, kRightChannel);
            left = MixSample(left, leftSample * track.fGains[kLeftChannel] * track.fVolume);
            right = MixSample(right, rightSample * track.fGains[kRightChannel] * track.fVolume);
        }
        track.fHead.Advance(track.fStep, track.fSound.channels);
    }
    frame[kLeftChannel] = std::clamp(left, -1.0f, 1.0f);
    frame[kRightChannel] = std::clamp(right, -1.0f, 1.0f);
}

void SoundtrackMixer::FollowFrame(int frame) {
    fFrame = frame;
    for (Track& track : fTracks) {
        track.fVolume = track.fLayer->GetAudioLevel(frame, true);
        track.fPan = track.fLayer->GetStereoPosition(frame);
        for (int channel = 0; channel < kMixChannels; ++channel)
            track.fGains[size_t(channel)] = PanGain(track.fPan, channel);
        // The offset is compared in double: a float of some minutes' time is coarser than the tolerance, and would
        // move a sound that plays on undisturbed back and forth by a few samples, as clicks.
        const float mediaFrame = track.fLayer->FrameToAudioTime(frame, 1);
        const double offset = fTime - mediaFrame / double(fFps);
        if (std::fabs(offset - track.fOffset) > kSyncTolerance) {
            track.fOffset = offset;
            track.fHead.MoveTo(track.fSound.TimeToSample(mediaFrame * (1 / fFps) * track.fRate, false));
        }
    }
}

void SoundtrackMixer::Mix(std::span<float> samples) {
    for (size_t i = 0; i + kMixChannels <= samples.size(); i += kMixChannels) {
        // The frame whose time holds this sample's, set before the sample is mixed, so that a restart or a loop
        // begins on the first sample of its frame: frame 1 runs from 0 to 1 / fps. Rounding would take the next
        // frame half a frame early, and send a sound that plays on undisturbed back to its start there. A sample
        // that lies on a frame's start, but for the rounding of its time, belongs to that frame. The time only
        // grows, so a frame before the current one is the first frame's start falling a hair short of it. Below the
        // current frame's end the floor cannot pass it, which spares most samples the floor, a call.
        constexpr double kFrameStartTolerance = 1e-6;  // In frames; a sample at 192 kHz and 60 fps is 3e-4 of one.
        const double frames = fFps * fTime + kFrameStartTolerance;
        if (frames >= fFrame || std::isnan(frames)) {
            if (const int frame = FloorToInt(frames) + 1; frame > fFrame)
                FollowFrame(frame);
        }
        MixFrame(&samples[i]);
        fTime = fStartTime + double(++fSamplesMixed) * fSecondsPerSample;
    }
}
