#pragma once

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
        float fStep;     ///< Frames of the sound for each of the output.
        float fRate;     ///< Seconds of the sound for each of the document's, as for a movie played slower or faster.
        PlayHead fHead = {};
        float fVolume = 1;
        float fPan = 0;
    };

    float MixChannel(int channel) const;
    void FollowFrame(int frame);

    std::vector<Track> fTracks;
    const float fFps;
    const float fSecondsPerSample;
    double fTime;  ///< Frame 1 begins at 0.
    int fFrame;    ///< The one that the tracks were last set to.
};
