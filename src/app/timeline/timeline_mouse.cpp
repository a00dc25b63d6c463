// The mouse on the timeline: scrubbing and the play range on the ruler, the rows below it, and the wheel.

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/app_host.h"
#include "app/messages.h"
#include "app/play_range.h"
#include "app/timeline/timeline_codes.h"
#include "app/timeline/timeline_wnd.h"
#include "base/message/qk_message.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/render/frame_history.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr float kAutoScrollSeconds = 0.1f;
constexpr float kNoWheel = 0.000001f;

/// The scroll bar keeps its value within its range.
void StepScrollBar(QK_ScrollBar* bar, int step) {
    bar->SetValue(bar->Value() + step);
}

}  // namespace

void TimelineWnd::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* /*message*/) {
    // A press that a scroll bar, the tool bars or the page tabs took comes here too, on its way up.
    if (!fDoc || (MouseDownChild() && MouseDownChild() != this) || fFrameSlider)
        return;
    fMouseDown = true;
    fDropLayer.Forget();
    fDragStart = where;
    fMouseLast = where;
    fPressFrame = PickFrame(where);
    QK_Rect ruler = Bounds();
    ruler.right -= fScrollBarSize;
    ruler.top += fRulerTop;
    ruler.bottom = ruler.top + fRulerHeight - 1;
    if (ruler.Contains(where))
        PressRuler(where, button, modifiers);
    else if (KeyframeRect().Contains(where)) {
        // While the story plays its pages lie end to end and the camera holds the moves of them all: what a press
        // here selects or drags must be the edited story, or laying the pages back would drop it, and its undo step
        // would bring back the laid-out page.
        if (AppHost::Current().IsPlaying())
            SendToSelf(Msg::StopPlayback);
        PressRow(where, modifiers);
    }
    if (fScrubbing) {
        SendToSelf(Msg::StopPlayback);
        if (QK_Layer* layer = Layer())
            layer->SetFocus(nullptr);
        VexoRenderMgr::ShowFrameForEditing(*fDoc, PickFrame(where), true);
        SendToSelf(Msg::FrameChanged);
    }
}

void TimelineWnd::PressRuler(QK_Point where, unsigned button, unsigned modifiers) {
    if (modifiers & MODIFIER_COMMAND) {
        SetPlayRange(PickFrame(where), button);
        return;
    }
    if (button != BUTTON_LEFT)
        return;
    if (fOwnerWnd)
        AppHost::Current().UpdateSoundMixer();
    fScrubbing = true;
}

void TimelineWnd::SetPlayRange(int frame, unsigned button) {
    if (frame <= 0)
        return;
    bool startSet = false;
    if (frame == gPlayStart) {
        gPlayStart = -1;
    } else if (frame == gPlayEnd) {
        gPlayEnd = -1;
    } else if (button == BUTTON_RIGHT) {
        gPlayEnd = frame;
    } else {
        gPlayStart = frame;
        startSet = true;
    }
    if (gPlayStart > 0 && gPlayEnd > 0 && gPlayStart > gPlayEnd)
        (startSet ? gPlayEnd : gPlayStart) = -1;
    Redraw();
}

void TimelineWnd::StopAutoScroll() {
    if (!fAutoScrollTimer)
        return;
    if (QK_Wnd* window = Window())
        window->KillTimer(fAutoScrollTimer);
    fAutoScrollTimer = 0;
}

void TimelineWnd::OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* /*message*/) {
    if (!fDoc || fFrameSlider || !fMouseDown)
        return;
    fMouseLast = where;
    fDragModifiers = modifiers;
    if (KeyframeRect().Contains(where)) {
        StopAutoScroll();
    } else if (!fAutoScrollTimer && (fMovingKeys || fLayerPressed)) {
        // Held beyond the edge, the drag keeps going: each tick moves again to the pointer's frame.
        if (QK_Wnd* window = Window())
            fAutoScrollTimer = window->SetTimer(kAutoScrollSeconds, this, Timeline::AutoScrollTick);
    }
    if (fScrubbing) {
        const int frame = PickFrame(where);
        if (frame != fDoc->CurFrame()) {
            VexoRenderMgr::ShowFrameForEditing(*fDoc, frame, true);
            SendToSelf(Msg::FrameChanged);
        }
    }
    if (fMovingKeys)
        MoveKeys(fKeyDragFrame, PickFrame(where));
    if (fLayerPressed)
        DragRow(where);
}

bool TimelineWnd::UseDoubleClick(QK_Point where) {
    VexoLayer* layer = PickLayer({where.x, where.y + fRowScrollPos});
    const int frame = PickFrame(where);
    if (layer && layer->HasLayerKey(layer->DocToLayerFrame(frame))) {
        fDoc->SetSelLayer(layer, false, true);
        AppHost::Current().DoObjectStopPointDlog(frame, false, true);
        return true;
    }
    if (!fDoc->HasCameraKey(frame))
        return false;
    const VexoLayer* page = PlixUtils::CurrentPage(fDoc);
    if (page && !PlixUtils::IsPageInPresentationMode(page))
        AppHost::Current().DoCameraStopPointDlog(frame, false, true);
    return true;
}

void TimelineWnd::OnMouseUp(QK_Point where, unsigned /*button*/, unsigned modifiers, QK_Message* message) {
    bool doubleClick = message && message->GetBool("doubleclick");
    const bool wasDown = std::exchange(fMouseDown, false);
    StopAutoScroll();
    if (!fDoc || fFrameSlider || !wasDown)
        return;
    if (fScrubbing) {
        SendToSelf(Msg::StopPlayback);
        fScrubbing = false;
        SendToMainLayer(Msg::RefreshControls);
    }
    if (doubleClick && UseDoubleClick(where))
        doubleClick = false;
    if (fMovingKeys) {
        fMovingKeys = false;
        // Keys that moved change the frames before this one too, and so the orders that layers sorted by depth were
        // left in there.
        if (!std::exchange(fKeyUndoPending, false))
            ReachFrameAgain(*fDoc);
        FinishDrag();
        SendToMainLayer(Msg::FrameChanged);
    }
    if (fLayerPressed)
        ReleaseRow(modifiers, doubleClick);
    SendToWindow(Msg::RedrawViews);
}

void TimelineWnd::FinishDrag() {
    PlixUtils::UpdateDocumentDuration(fDoc);
    UpdatePalette(true);
    InitBackground();
    Refresh();
    SendToMainLayer(Msg::RefreshControls);
}

void TimelineWnd::OnMouseWheel(float distance, QK_Point /*where*/, unsigned modifiers, QK_Message* message) {
    if (!fDoc || (message && message->GetBool("HandledMouseWheel")))
        return;
    const float sideways = message ? message->GetFloat("wheelHorizontalDistance") : 0;
    const int step = fLayerRowHeight / 2;
    if (fFrameSlider) {
        if (distance == 0)
            return;
        SendToSelf(Msg::StopPlayback);
        const int from = fDoc->CurFrame();
        const int frame = std::max(from + (distance > 0 ? -1 : 1), 0);
        if (QK_Layer* layer = Layer())
            layer->SetFocus(nullptr);
        if (frame == from)
            return;
        VexoRenderMgr::ShowFrameForEditing(*fDoc, frame, true);
        SendToSelf(Msg::FrameChanged);
        if (frame == 0 || from == 0)
            SendToSelf(Msg::RefreshControls);
        return;
    }
    if (modifiers == MODIFIER_COMMAND) {
        if (fFrameScroll->IsEnabled())
            StepScrollBar(fFrameScroll, distance > 0 ? -step : step);
        SendToSelf(Timeline::FrameScrolled);
        return;
    }
    if (modifiers == MODIFIER_OPTION) {
        if (distance != 0)
            SendToMainLayer(distance > 0 ? Msg::TimelineZoomIn : Msg::TimelineZoomOut);
        return;
    }
    if (std::fabs(distance) > kNoWheel && fRowScroll->IsEnabled()) {
        ScrollRowsBy(distance > 0 ? -step : step);
        SendToSelf(Timeline::RowsScrolled);
    }
    if (std::fabs(sideways) > kNoWheel && fFrameScroll->IsEnabled()) {
        StepScrollBar(fFrameScroll, sideways > 0 ? -step : step);
        SendToSelf(Timeline::FrameScrolled);
    }
}
