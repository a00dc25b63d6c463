/*
 * Moves the current frame for the step and jump buttons and for a typed frame number. The buttons
 * go through StopForStep, which ends playback and hands over the document, and then through
 * StepTo, which brings up the new frame and has the host show it. GoToPanelFrame leaves playback
 * as it is. Positions are counted either from the start of the document or from that of the panel,
 * and PlixUtils converts between them.
 */
#include <algorithm>

#include "app/view/playback.h"
#include "app/view/playback_host.h"
#include "base/math/numeric.h"
#include "engine/document/vexo_doc.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

// Frame 0 is where things are set up and not animated, so the companion windows change on reaching and on leaving it.

namespace {

int PanelFrame(const VexoDoc& doc) {
    return PlixUtils::DocFrameToPanelFrame(&doc, doc.CurFrame());
}

int FramesInSecond(const VexoDoc& doc) {
    // A rate of 23.976 gives 23, and one below 1 gives 1, so that a step of a second still moves.
    return std::max(TruncateToInt(doc.Fps()), 1);
}

}  // namespace

VexoDoc* Playback::StopForStep() {
    if (fPlaying)
        Stop();
    return fHost.Doc();
}

void Playback::StepTo(VexoDoc& doc, int frame, bool refreshPanels) {
    // The document has to be at the new frame before the host redraws, since the host reads the
    // frame from the document.
    VexoRenderMgr::ShowFrameForEditing(doc, frame, true);
    fHost.ShowFrame();
    if (refreshPanels)
        fHost.RefreshPanels();
}

void Playback::GoToFirstFrame() {
    if (VexoDoc* doc = StopForStep())
        StepTo(*doc, PlixUtils::PanelFrameToDocFrame(doc, 0), true);
}

void Playback::GoToLastFrame() {
    VexoDoc* doc = StopForStep();
    if (!doc)
        return;
    if (VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL) {
        VexoLayer* panel = PlixUtils::CurrentPanel(doc);
        // In panel view without a current panel, the frame stays where it is.
        StepTo(*doc, panel ? PanelEndFrame(*doc, *panel) : doc->CurFrame(), true);
    } else if (const int actionEnd = EditedActionDuration(*doc)) {
        StepTo(*doc, actionEnd, true);
    } else {
        fEndFrame = doc->EndFrame();
        StepTo(*doc, fEndFrame, true);
    }
}

void Playback::StepBack() {
    if (VexoDoc* doc = StopForStep(); doc && PanelFrame(*doc) > 0)
        StepTo(*doc, doc->CurFrame() - 1, doc->CurFrame() == 1);
}

void Playback::StepForward() {
    // Both arguments are worked out before StepTo runs, so PanelFrame still tells of the frame
    // being left.
    if (VexoDoc* doc = StopForStep())
        StepTo(*doc, doc->CurFrame() + 1, PanelFrame(*doc) == 0);
}

void Playback::BackOneSecond() {
    VexoDoc* doc = StopForStep();
    if (!doc || PanelFrame(*doc) <= 0)
        return;
    // At 24 frames a second, panel frame 30 goes to 6, while 10 stops at 0 and does not run into
    // the panel before.
    const int panelFrame = std::max(PanelFrame(*doc) - FramesInSecond(*doc), 0);
    StepTo(*doc, PlixUtils::PanelFrameToDocFrame(doc, panelFrame), panelFrame == 0);
}

void Playback::ForwardOneSecond() {
    if (VexoDoc* doc = StopForStep())
        StepTo(*doc, doc->CurFrame() + FramesInSecond(*doc), PanelFrame(*doc) + FramesInSecond(*doc) == 1);
}

void Playback::GoToPanelFrame(int panelFrame) {
    VexoDoc* doc = fHost.Doc();
    if (!doc)
        return;
    // A time code can name any number, and adding the panel's start to it must not overflow.
    const int frame = PlixUtils::PanelFrameToDocFrame(doc, std::min(panelFrame, 2 * kLastTypedFrame));
    // A negative frame becomes 0, and one past kLastTypedFrame becomes that frame.
    StepTo(*doc, std::clamp(frame, 0, kLastTypedFrame), false);
}
