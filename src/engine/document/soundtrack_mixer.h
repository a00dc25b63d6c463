#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "media/audio/mixing.h"

class AudioLayer;
class VexoLayer;

/// Mixes the sound of a document's layers into stereo. Volumes, pans and restarts change at frame boundaries.
class SoundtrackMixer {
public:
    static constexpr size_t kMaxTracks = 512;

    /// The layers are all of the audio type, and must stay as they are. Those that cannot be heard are left out.
    SoundtrackMixer(std::span<VexoLayer* const> layers, float fps, int firstFrame, int sampleRate);

    /// Fills interleaved stereo samples, within ±1, and moves on past them.
    void Mix(std::span<float> samples);

private:
    struct Track {
        AudioLayer* fLayer;
        SampleView fSound;
        double fOffset;  ///< The document's time, in seconds, at which the sound would begin.
        double fStep;    ///< Frames of the sound for each of the output; in double, as a float's rounding adds up.
        float fRate;     ///< Seconds of the sound for each of the document's, as for a movie played slower or faster.
        PlayHead fHead = {};
        float fVolume = 1;
        float fPan = 0;
        std::array<float, kMixChannels> fGains = {1, 1};  ///< The pan's, of each output channel; set with `fPan`.
    };

    /// Mixes the sounds' samples at their heads into one frame of the output, and moves the heads on.
    void MixFrame(float* frame);
    void FollowFrame(int frame);

    std::vector<Track> fTracks;
    const float fFps;
    const double fStartTime;         ///< Of the first sample, in seconds.
    const double fSecondsPerSample;  ///< In full, as the time of a sample is counted from the first, not added up.
    int64_t fSamplesMixed = 0;
    double fTime;  ///< Of the next sample. Frame 1 begins at 0.
    int fFrame;    ///< The one that the tracks were last set to.
};
