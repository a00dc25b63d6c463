#pragma once

class VexoDoc;

/// What playback needs of the windows. This class is itself the host that has none.
class PlaybackHost {
public:
    virtual ~PlaybackHost() = default;

    virtual VexoDoc* Doc() { return nullptr; }

    /// Has Playback::Tick called again and again.
    virtual void StartTimer(float /*seconds*/) {}
    virtual void StopTimer() {}

    virtual void ShowPlaying(bool /*playing*/) {}
    /// Redraws all that shows the current frame.
    virtual void ShowFrame() {}
    /// Another page is showing.
    virtual void ShowPage() {}
    /// The pages have been laid end to end, which has moved the current frame.
    virtual void ShowPagesLaidOut() {}
    /// Brings the companion windows and the controls up to date with the current frame.
    virtual void RefreshPanels() {}

    /// Whether the current tool is the one that tracks points in movies.
    virtual bool IsTrackingTool() { return false; }
    /// The audio recording window may take over the clock, and the mixer with it.
    virtual bool IsRecorderInControl() { return false; }
    virtual int RecorderFrame(float /*measuredFps*/) { return 0; }
    /// The content library's previews share the mixer.
    virtual void StopSoundPreview() {}
};
