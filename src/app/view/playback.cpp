/*
 * Plays a document from the host's timer. Each Tick picks the next frame from the recorder, the
 * mixer, the stopwatch or a plain count, and Show draws it and measures the rate. Except under the
 * recorder, the frame is first kept in range and the sound brought into step. Start lays a story's
 * pages end to end, except in the panel view, and Stop or ReleaseDocument must put them back
 * before the document is edited or saved.
 */
#include "app/view/playback.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/play_range.h"
#include "app/view/playback_host.h"
#include "base/math/numeric.h"
#include "base/text/app_strings.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "media/audio/qk_audio_mixer.h"

namespace {

constexpr float kSlowFps = 11;

bool IsPanelView() {
    return VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL;
}

// The timer runs faster than the frames, so that a change of frame is noticed soon after it is
// due. At 24 fps a tick comes every 1/96 s, at 10 fps every 1/20 s.
float SecondsBetweenTicks(float fps) {
    const int ticksPerFrame = fps > kSlowFps ? 4 : 2;
    return 1 / (ticksPerFrame * fps);
}

bool HasTrackingPoints(const VexoLayer* layer) {
    const auto* image = dynamic_cast<const ImageLayer*>(layer);
    return image && image->IsMovieLayer() && image->CountTrackingPoints() > 0;
}

}  // namespace

void Playback::Reset() {
    const VexoDoc* doc = fHost.Doc();
    // A reopened file has the same UUIDs, but these were the other document's.
    fStartLayer.Forget();
    fLastPage.Forget();
    fUsesPhysics = false;
    fEndFrame = doc ? doc->EndFrame() : 1;
    // Without a document the last rate stays, so it does not become zero and can still be divided
    // by.
    if (doc)
        fMeasuredFps = doc->Fps();
}

int Playback::PanelEndFrame(VexoDoc& doc, VexoLayer& panel) {
    return PlixUtils::PanelFrameToDocFrame(&doc, PlixUtils::PanelDuration(&panel, false));
}

int Playback::EditedActionDuration(const VexoDoc& doc) {
    VexoLayer* layer = doc.SelLayer();
    return layer && layer->IsEditingPose() ? std::max(layer->AnimDuration(), 1) : 0;
}

// Starting and stopping

void Playback::Toggle() {
    if (fPlaying)
        Stop();
    else if (VexoDoc* doc = fHost.Doc())
        Start(*doc);
}

void Playback::Start(VexoDoc& doc) {
    fPlaying = true;
    fReachedEnd = false;
    fStartFrame = doc.CurFrame();
    VexoLayer* start = doc.SelLayer();
    // Taken before LayOutPages, which moves the selection to the first layer. RestorePages needs
    // the original.
    fLastPage = fStartLayer = LayerRef(start);
    fActionDuration = std::max(EditedActionDuration(doc), 1);

    const bool isStory = PlixUtils::IsPlixDocument(&doc);
    if (isStory && IsPanelView()) {
        VexoLayer* panel = PlixUtils::CurrentPanel(&doc);
        // Without a current panel the loop ends at about one second, which is frame 24 at 24 fps.
        fEndFrame = panel ? PanelEndFrame(doc, *panel) : RoundToInt(doc.Fps());
    } else {
        if (isStory)
            LayOutPages(doc, start);
        // Read after the pages have been laid out, since their timing has changed by then.
        fEndFrame = doc.EndFrame();
    }
    fUsesPhysics = doc.UsesPhysics(doc.CurFrame());

    fHost.StartTimer(SecondsBetweenTicks(doc.Fps()));
    fHost.ShowPlaying(true);
    RestartClock(doc, doc.CurFrame());
    if (!fHost.IsRecorderInControl())
        fSound.PlayFrom(doc.CurFrame());
}

void Playback::LayOutPages(VexoDoc& doc, const VexoLayer* start) {
    const VexoLayer* page = PlixUtils::ParentPage(start);
    fPagesLaidOut = true;
    doc.SetSelLayer(doc.Layer(0));
    PlixUtils::BeginPlaybackTiming(&doc);
    // Turns a frame of the page into one of the whole run: frame 5 on a page with offset -48
    // becomes 53. The offset is read after BeginPlaybackTiming for that reason.
    VexoRenderMgr::ShowFrameForEditing(doc, fStartFrame - (page ? page->TotalTimingOffset() : 0), true);
    fHost.ShowPagesLaidOut();
}

// Frames are counted from here on. The document's own rate stands in as the measured one until
// Show has frames to measure.
void Playback::RestartClock(const VexoDoc& doc, int frame) {
    fClockStartFrame = frame;
    fFramesShown = 0;
    fMeasuredFps = doc.Fps();
    fClock.Start();
}

void Playback::Stop() {
    fSound.Stop(false);
    // The sound has been stopped even if nothing was playing. The second test turns away a nested
    // call, made while the block below tells the host of the changes.
    if (!fPlaying || fSound.fOutOfReach)
        return;
    fHost.StopTimer();
    fHost.ShowPlaying(false);
    fClock.Stop();
    {
        const ScopedValue outOfReach(fSound.fOutOfReach, true);
        VexoDoc& doc = *fHost.Doc();
        fMeasuredFps = doc.Fps();
        // Those who hear of these changes must not take the pages for editable yet.
        if (std::exchange(fPagesLaidOut, false))
            RestorePages(doc);
        fPlaying = false;
        fStartLayer.Forget();
        fHost.RefreshPanels();
        fHost.ShowFrame();
    }
    fHost.ShowPage();
}

void Playback::ReleaseDocument() {
    if (!fPlaying)
        return;
    // The exchange clears the flag first, so the pages are put back only once per run.
    if (std::exchange(fPagesLaidOut, false))
        RestorePages(*fHost.Doc());
    // The timer is not stopped here. A tick that still arrives finds this false and does nothing.
    fPlaying = false;
    fStartLayer.Forget();
}

// A run broken off stays on the page that was showing. One that reached its end goes back to the
// layer and frame it started from.
void Playback::RestorePages(VexoDoc& doc) {
    const SwitchLayer* pages = PlixUtils::PageSwitch(&doc);
    const VexoLayer* shown = pages && !fReachedEnd ? pages->ActiveChild(doc.CurFrame()) : nullptr;
    // Worked out before EndPlaybackTiming, while the offsets are still those of the run: frame 53
    // with offset -48 gives 5 on the page.
    const int frame = shown ? std::max(doc.CurFrame() + shown->TimingOffset(), 0) : fStartFrame;
    PlixUtils::EndPlaybackTiming(&doc);

    if (shown) {
        // The start layer may have been deleted by a script, in which case no page or layer is
        // selected here.
        PlixUtils::SetCurrentPage(&doc, pages->LayerID(shown));
    } else if (VexoLayer* start = fStartLayer.Find(&doc)) {
        if (const VexoLayer* page = PlixUtils::ParentPage(start))
            PlixUtils::SetCurrentPage(&doc, pages->LayerID(page));
        doc.SetSelLayer(start);
    }
    VexoRenderMgr::ShowFrameForEditing(doc, frame, true);
}

// Playing

void Playback::Tick() {
    VexoDoc* doc = fHost.Doc();
    if (!doc || !fPlaying)
        return;
    // The recorder sets the pace, so the clock, the range and the sound are all passed over.
    if (fHost.IsRecorderInControl()) {
        Show(*doc, fHost.RecorderFrame(fMeasuredFps));
        return;
    }

    NextFrame next = FrameByClock(*doc);
    // Ticks outnumber frames, so often there is nothing new to show.
    if (next.fFrame == doc->CurFrame())
        return;
    // The range comes before the sound, so that the mixer is set to the corrected frame and not to
    // one past the end.
    KeepInRange(*doc, next);
    ResyncSound(*doc, next);
    Show(*doc, next.fFrame);
    if (next.fIsLast) {
        // Set before Stop, because RestorePages reads it to choose between the start and the
        // current page.
        fReachedEnd = true;
        Stop();
    }
}

Playback::NextFrame Playback::FrameByClock(VexoDoc& doc) {
    // A simulation and the tracking of points both work from one frame to the next.
    fUsesPhysics = doc.UsesPhysics(doc.CurFrame());
    const bool isTracking = fHost.IsTrackingTool() && HasTrackingPoints(doc.SelLayer());
    if (!VexoGlobals::FrameSkipping || isTracking || fUsesPhysics)
        return {doc.CurFrame() + 1};
    if (const QK_AudioMixer* mixer = fSound.RunningMixer())
        return {RoundToInt(FrameAtSeconds(doc, mixer->CurrentTime()) + 0.5 / fMeasuredFps), true};
    // From frame 1, two seconds at 24 fps lead to frame 49, however many were shown in between.
    return {RoundToInt(fClockStartFrame + fClock.ElapsedTime() * doc.Fps())};
}

// A play range set by the user counts wherever its value is not negative; the document, panel or
// edited action supplies the rest. Past the end, the panel view loops and the others stop. With a
// last frame of 120, a skip to 123 shows 120 and ends there.
void Playback::KeepInRange(VexoDoc& doc, NextFrame& next) {
    const int ownFirst = IsPanelView() ? PlixUtils::PanelFrameToDocFrame(&doc, 0) : doc.StartFrame();
    const int ownLast = doc.SelLayer() && doc.SelLayer()->IsEditingPose() ? fActionDuration : fEndFrame;
    const int first = gPlayStart >= 0 ? gPlayStart : ownFirst;
    const int last = gPlayEnd >= 0 ? gPlayEnd : ownLast;

    if (next.fFrame < first || (next.fFrame > last && IsPanelView())) {
        // This also clears fFromAudio, and the restarted clock sets the frame count to 0.
        // ResyncSound therefore moves the mixer back along with the picture.
        next = {first};
        RestartClock(doc, first);
    }
    if (next.fFrame > last && !IsPanelView()) {
        next.fFrame = last;
        next.fIsLast = true;
    }
}

void Playback::ResyncSound(const VexoDoc& doc, const NextFrame& next) {
    QK_AudioMixer* mixer = fSound.ExistingMixer();
    if (!mixer)
        return;
    const bool tracksMoved = fSound.UpdateAudioLevels(next.fFrame);
    // At least 1, as it is a divisor below. At 24 fps it is 12: the sound is set at each of the
    // first 12 frames and then at every twelfth.
    const int halfSecond = std::max(RoundToInt(doc.Fps() / 2), 1);
    const bool isDue = next.fFrame == 1 || fFramesShown < halfSecond || fFramesShown % halfSecond == 0;
    // A frame that came from the mixer already agrees with it, so only moved tracks call for a
    // change.
    if (!tracksMoved && (next.fFromAudio || !isDue))
        return;
    const bool keepsTime = VexoGlobals::FrameSkipping && !fUsesPhysics;
    // When no frames may be skipped, the sound slows down with the picture: 12 fps reached out of
    // 24 gives 0.5. It is never sped up.
    mixer->SetRateMultiplier(keepsTime ? 1 : std::min(fMeasuredFps / doc.Fps(), 1.0f));
    mixer->SetCurTime(FrameStartSeconds(doc, next.fFrame));
}

void Playback::Show(VexoDoc& doc, int frame) {
    VexoRenderMgr::ShowFrameForEditing(doc, frame, true);
    fHost.ShowFrame();
    // A script may have closed the document from in there.
    if (!fPlaying)
        return;
    if (const SwitchLayer* pages = PlixUtils::PageSwitch(&doc)) {
        const VexoLayer* page = pages->ActiveChild(frame);
        // The host hears of a page only when it changes, not at every frame.
        if (!fLastPage.Is(page)) {
            fLastPage = LayerRef(page);
            fHost.ShowPage();
        }
    }
    ++fFramesShown;
    // The test avoids a division by zero right after the clock has started.
    if (const float seconds = fClock.ElapsedTime(); seconds > 0)
        fMeasuredFps = fFramesShown / seconds;
}

// Questions

int Playback::SoundingFrame() const {
    const VexoDoc& doc = *fHost.Doc();
    const QK_AudioMixer* mixer = fSound.RunningMixer();
    return mixer ? RoundToInt(FrameAtSeconds(doc, mixer->CurrentTime()) - 0.5 / fMeasuredFps) : doc.CurFrame();
}

void Playback::NoteRedrawTime(float seconds) {
    // Ignored during playback, when Show measures the rate. A redraw of 0.05 s counts as 20 fps.
    if (seconds > 0 && !fPlaying)
        fMeasuredFps = 1 / seconds;
}

QK_String Playback::StatusText() const {
    const auto number = [](int value) { return QK_String(std::to_string(value)); };
    const VexoDoc* doc = fHost.Doc();
    if (!doc)
        return {};
    if (fPlaying)
        return number(RoundToInt(fMeasuredFps)) + AppString("/Windows/MainLayer/FramesPerSecond= fps");

    const QK_String text = QK_String(AppString("/Windows/MainLayer/Frame=Frame: ")) + number(doc->CurFrame());
    const VexoLayer* panel = PlixUtils::CurrentPanel(doc);
    if (!panel)
        return text;
    // On scene frame 30, a panel with offset -10 is at its own frame 20, and both are given.
    return text + " " + AppString("/Windows/MainLayer/SceneFrame=(scene)") + ", " +
           number(doc->CurFrame() + panel->TimingOffset()) + " " + AppString("/Windows/MainLayer/PanelFrame=(panel)");
}
