#pragma once

#include <memory>

class PlaybackHost;
class QK_AudioMixer;
class VexoDoc;

/// Where a frame begins on the mixer's clock, in seconds. Frame 1 is the first that sounds, and begins at 0, as in
/// every export.
float FrameStartSeconds(const VexoDoc& doc, int frame);
/// The frame that is sounding at a time of the mixer's clock, as a fraction.
double FrameAtSeconds(const VexoDoc& doc, double seconds);

/// The mixer of playback, kept in step with the document's audio layers.
class PlaybackSound {
public:
    explicit PlaybackSound(PlaybackHost& host);
    ~PlaybackSound();

    /// Makes the mixer if there is none. Both are null while it is out of reach.
    QK_AudioMixer* Mixer();
    QK_AudioMixer* ExistingMixer() const { return fOutOfReach ? nullptr : fMixer.get(); }
    /// Null unless the mixer's clock is running.
    QK_AudioMixer* RunningMixer() const;

    /// A track for each audio layer that can be heard.
    void Rebuild();
    void RemoveTracks();
    /// Sets each track's volume, side and start for a frame. True when a start has moved.
    bool UpdateAudioLevels(int frame);

    void PlayFrom(int frame);
    /// Plays the sound of one frame.
    void Scrub(int frame, float measuredFps);
    void Stop(bool closeStream);

    /// Set while playback is stopping, so that the changes to the document leave the mixer alone.
    bool fOutOfReach = false;

private:
    PlaybackHost& fHost;
    std::unique_ptr<QK_AudioMixer> fMixer;
};
