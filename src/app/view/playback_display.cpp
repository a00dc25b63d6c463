/*
 * Carries out what playback asks of the windows: it redraws the edit views, moves the timeline,
 * updates the tool strip and runs the timer that drives the ticks. The windows around the main
 * layer are looked up anew on each call, and a request whose window is null is mostly dropped.
 * ShowFrame is the central path: it passes the document's current frame on to the views, the
 * timeline and the sound, then reports to playback how long that took.
 */
#include "app/view/playback_display.h"

#include <utility>

#include "app/app_host.h"
#include "app/dialogs/audio_recording_wnd.h"
#include "app/messages.h"
#include "app/shell/plix_wnd.h"
#include "app/timeline/timeline_wnd.h"
#include "app/view/current_tool.h"
#include "app/view/main_layer.h"
#include "app/view/playback.h"
#include "app/view/plix_tool_view.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/channel_ids.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/image/tracking_point.h"
#include "engine/story/plix_utils.h"

namespace {

/// Tracking makes keys by itself as the frames go by.
void ShowTrackingKeys(TimelineWnd& timeline, const VexoDoc& doc) {
    // The cast gives null both for no selection and for a layer of another kind.
    const auto* movie = dynamic_cast<const ImageLayer*>(doc.SelLayer());
    if (!movie || !movie->IsMovieLayer())
        return;
    const int layerFrame = movie->DocToLayerFrame(doc.CurFrame());
    bool anyKeyed = false;
    bool selectedKeyed = false;
    for (int index = 0; index < movie->CountTrackingPoints(); ++index) {
        const TrackingPoint& point = *movie->GetTrackingPoint(index);
        // A key counts if tracking reached exactly this frame last. With a last tracked frame of
        // 12, frame 12 shows its key, but going back to a key at frame 8 adds nothing.
        const bool keyed = point.LastTrackedFrame() == layerFrame && point.fAnimPos.HasKey(layerFrame);
        anyKeyed |= keyed;
        selectedKeyed |= keyed && point.fSelected;
    }
    if (anyKeyed)
        timeline.AddKey(CHANNEL_TRACKING_POINT);
    if (selectedKeyed)
        timeline.AddKey(CHANNEL_TRACKING_POINT_SEL);
}

}  // namespace

VexoDoc* PlaybackDisplay::Doc() {
    return fLayer.Doc();
}

void PlaybackDisplay::StartTimer(float seconds) {
    if (QK_Wnd* window = fLayer.Window())
        fTimer = window->SetTimer(seconds, &fLayer, Msg::PlaybackTick);
}

void PlaybackDisplay::StopTimer() {
    // The exchange clears the stored id as the timer is killed, so a later stop does not name an
    // old timer.
    if (QK_Wnd* window = fLayer.Window())
        window->KillTimer(std::exchange(fTimer, 0));
}

void PlaybackDisplay::ShowPlaying(bool playing) {
    fLayer.TellToolBars(playing ? Msg::TogglePlayback : Msg::StopPlayback);
    // Called on stopping, not on starting, so that a save does not interrupt the frames.
    if (PlixWnd* window = AppHost::Current().MainWindow(); window && !playing)
        window->TakeHeldBackAutosave();
}

void PlaybackDisplay::ShowFrame() {
    // Started before the first redraw and read at the end, so the reported time covers the views,
    // the timeline, any scrubbed sound and the controls.
    QK_Stopwatch redraw;
    redraw.Start();
    fLayer.RedrawEditViews();
    // The edit views are redrawn even without a document; what follows needs one, and no time is
    // reported then.
    const VexoDoc* doc = Doc();
    if (!doc)
        return;

    Playback& playback = fLayer.Player();
    const int frame = doc->CurFrame();
    if (TimelineWnd* timeline = fLayer.Timeline()) {
        timeline->SetFrame(frame, playback.IsPlaying());
        ShowTrackingKeys(*timeline, *doc);
    }
    // During playback the mixer runs on by itself, so a frame's sound is played singly just when
    // stopped.
    if (!playback.IsPlaying())
        playback.Sound().Scrub(frame, playback.MeasuredFps());
    if (PlixToolView* tools = fLayer.ToolView())
        tools->SetFrameValue(PlixUtils::DocFrameToPanelFrame(doc, frame));
    fLayer.UpdateStatusBarRightText();
    fLayer.Tool().UpdateWidgets();
    playback.NoteRedrawTime(redraw.ElapsedTime());
}

void PlaybackDisplay::ShowPage() {
    if (TimelineWnd* timeline = fLayer.Timeline()) {
        timeline->RedrawPageTabs();
        timeline->SendMessage(Msg::RefreshPanels);
    }
}

void PlaybackDisplay::ShowPagesLaidOut() {
    ShowPage();
    // The document is used without a test, so one must be open when the pages are laid out.
    if (TimelineWnd* timeline = fLayer.Timeline())
        timeline->SetFrame(Doc()->CurFrame(), false);
}

void PlaybackDisplay::RefreshPanels() {
    if (PlixWnd* window = AppHost::Current().MainWindow())
        window->PaletteRedraw(true);
}

bool PlaybackDisplay::IsTrackingTool() {
    return fLayer.Tool().IsNamed("QK_VideoTracking");
}

bool PlaybackDisplay::IsRecorderInControl() {
    AudioRecordingWnd* recorder = fLayer.Companions() ? fLayer.Companions()->AudioRecording() : nullptr;
    return recorder && recorder->IsControllingTime();
}

// Call this after IsRecorderInControl has returned true: that is where the companions and the
// recorder are tested for null.
int PlaybackDisplay::RecorderFrame(float measuredFps) {
    return fLayer.Companions()->AudioRecording()->CurrentPlaybackFrame(Doc(), measuredFps);
}

void PlaybackDisplay::StopSoundPreview() {
    if (QK_DockingView* library = fLayer.Companions() ? fLayer.Companions()->Panel(PanelKind::Library) : nullptr)
        library->SendMessage(Msg::StopPlayback);
}
