#pragma once

#include "app/commands/layer_ref.h"
#include "app/view/playback_sound.h"
#include "base/text/qk_string.h"
#include "base/thread/qk_stopwatch.h"

class VexoLayer;

/// Plays the host's document, and steps through its frames. Without a document it does nothing.
///
/// The panel view loops its panel. The other views play all pages, which lie end to end until playback stops: the
/// document must not be edited or saved meanwhile. Time comes from the mixer while that runs, or else from a stopwatch.
class Playback {
public:
    static constexpr int kLastTypedFrame = 1000000;

    explicit Playback(PlaybackHost& host) : fHost(host), fSound(host) {}

    /// After the host's document has come or gone.
    void Reset();

    bool IsPlaying() const { return fPlaying; }
    void Toggle();
    void Stop();
    /// Puts the pages back as they lie for editing, and touches nothing else: for a run that ends where nothing may be
    /// drawn or heard any more, and whose document is still to be saved. Playback has stopped then.
    void ReleaseDocument();
    void Tick();

    // Stepping (playback_stepping.cpp). All but the last stop playback first.
    void GoToFirstFrame();
    void GoToLastFrame();
    void StepBack();
    void StepForward();
    void BackOneSecond();
    void ForwardOneSecond();
    void GoToPanelFrame(int panelFrame);

    PlaybackSound& Sound() { return fSound; }
    /// As of the last opening, start or jump to the end.
    int EndFrame() const { return fEndFrame; }
    /// The frame that is being heard, which may not have been shown yet.
    int SoundingFrame() const;
    /// The rate achieved while playing, and otherwise the rate at which the last frame could be redrawn.
    float MeasuredFps() const { return fMeasuredFps; }
    void NoteRedrawTime(float seconds);
    /// For the status bar: that rate while playing, and otherwise the current frame.
    QK_String StatusText() const;

private:
    struct NextFrame {
        int fFrame;
        bool fFromAudio = false;
        bool fIsLast = false;
    };

    void Start(VexoDoc& doc);
    void LayOutPages(VexoDoc& doc, const VexoLayer* start);
    void RestorePages(VexoDoc& doc);
    void RestartClock(const VexoDoc& doc, int frame);
    NextFrame FrameByClock(VexoDoc& doc);
    void KeepInRange(VexoDoc& doc, NextFrame& next);
    void ResyncSound(const VexoDoc& doc, const NextFrame& next);
    void Show(VexoDoc& doc, int frame);

    /// Null without a document.
    VexoDoc* StopForStep();
    void StepTo(VexoDoc& doc, int frame, bool refreshPanels);
    static int PanelEndFrame(VexoDoc& doc, VexoLayer& panel);
    /// The length of the action that is being edited on the selected layer, at least 1; 0 when none is.
    static int EditedActionDuration(const VexoDoc& doc);

    PlaybackHost& fHost;
    PlaybackSound fSound;

    bool fPlaying = false;
    bool fPagesLaidOut = false;
    bool fReachedEnd = false;
    bool fUsesPhysics = false;
    int fStartFrame = 0;
    /// Layer scripts may delete layers while the story plays, and make others in their memory.
    LayerRef fStartLayer;
    LayerRef fLastPage;
    int fEndFrame = 1;
    int fActionDuration = 1;

    QK_Stopwatch fClock;
    int fClockStartFrame = 0;
    int fFramesShown = 0;  ///< Since the clock started.
    float fMeasuredFps = 1;
};
