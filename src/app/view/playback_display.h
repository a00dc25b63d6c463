#pragma once

#include "app/view/playback_host.h"

class MainLayer;
class TimelineWnd;

/// Shows playback, and every other change of frame, in the main layer and the windows around it.
class PlaybackDisplay : public PlaybackHost {
public:
    explicit PlaybackDisplay(MainLayer& layer) : fLayer(layer) {}

    VexoDoc* Doc() override;
    void StartTimer(float seconds) override;
    void StopTimer() override;
    void ShowPlaying(bool playing) override;
    void ShowFrame() override;
    void ShowPage() override;
    void ShowPagesLaidOut() override;
    void RefreshPanels() override;
    bool IsTrackingTool() override;
    bool IsRecorderInControl() override;
    int RecorderFrame(float measuredFps) override;
    void StopSoundPreview() override;

private:
    MainLayer& fLayer;
    unsigned fTimer = 0;
};
