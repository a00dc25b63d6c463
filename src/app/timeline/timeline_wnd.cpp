/*
 * Builds the timeline panel and keeps it in step with one document and its current frame. Commands
 * such as zooming and key navigation arrive as messages in HandleMessage, which turns them into a
 * new scale or a call to GoToFrame. SetFrame takes over a frame and decides how much to redraw,
 * from the whole panel down to a narrow strip. UpdatePalette rereads the document after changes.
 * The methods share fFrameCapacity, the length of the scroll range; whoever raises it must call
 * FixupScrollbars afterwards, or the new frames cannot be reached.
 */
#include "app/timeline/timeline_wnd.h"

#include <algorithm>
#include <cstdint>

#include "app/app_host.h"
#include "app/messages.h"
#include "app/play_range.h"
#include "app/timeline/page_tab_bar.h"
#include "app/timeline/timeline_codes.h"
#include "app/view/plix_tool_view.h"
#include "base/math/numeric.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/channel_group.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/font/qk_font.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/widgets/qk_slider.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"

namespace {

/// Not a frame: SetDoc shows the document's frame in full even when the panel showed it already.
constexpr int kNoFrame = -123;
/// Channel groups of the selected layer that are read for the frame capacity.
constexpr int kMaxChannelGroups = 150;
/// Channel ids above this are the document camera's, which are not shifted by the layer's timing.
constexpr int kLastLayerChannelID = 10110;

// Falls back to 12 while there is no regular font, so the heights derived from it in the
// constructor stay usable.
int FontHeight() {
    return QK_App::gRegularFont ? QK_App::gRegularFont->FontHeight() : 12;
}

}  // namespace

// The sizes are set before Build, which places the scroll bars by them. With a font height of 12
// the ruler is 24 high, the label band 14 and a row 28, its minimum.
TimelineWnd::TimelineWnd(QK_Wnd* owner, VexoDoc* doc)
    : QK_DockingView(QK_App::AppString("/Windows/Timeline/Title=Timeline"), QK_Rect(32, 450, 287, 680), true, WND_PANEL,
                     owner, "TimelineWnd") {
    fDoc = doc;
    fScrollBarSize = QK_ScrollBar::WidgetHeight();
    fRulerHeight = std::max(2 * FontHeight(), 21);
    fLabelBandHeight = FontHeight() + 2;
    fLayerRowHeight = std::max(2 * FontHeight(), 28);
    Build();
    gPlayStart = gPlayEnd = -1;
    UpdatePalette(false);
    SetDoc(doc);
}

// The play range is global and would outlive the panel, so it is reset here as well as in the
// constructor.
TimelineWnd::~TimelineWnd() {
    StopAutoScroll();
    gPlayStart = gPlayEnd = -1;
}

void TimelineWnd::Build() {
    // A panel that is not yet docked or floating has no size; lay it out as if it had its floating one.
    if (Width() <= 1 || Height() <= 1)
        SetShape(255, 230);
    const QK_Rect bounds = Bounds();
    fToolView = new PlixToolView(FOLLOW_LEFT_TOP | FOLLOW_RIGHT);
    AddChild(fToolView);
    fToolView->SetShape(bounds.Width(), PlixToolView::kHeight);
    fToolView->SetLocation(0, 0);
    // The callback holds this panel's pointer, so the tool view must not call it once the panel is
    // gone.
    fToolView->fOnRowsChanged = [this] { FitToolRows(); };

    fPageTabBar = new PageTabBar();
    AddChild(fPageTabBar);
    fPageTabBar->SetLocation(bounds.left, fToolView->Frame().bottom + 1);
    fPageTabBar->SetShape(bounds.Width(), fPageTabBar->PreferredSize().y);
    fRulerTop = fPageTabBar->Frame().bottom + 1;

    fFrameScroll = new QK_ScrollBar(bounds.Width() - fScrollBarSize, false, Timeline::FrameScrolled,
                                    FOLLOW_LEFT | FOLLOW_RIGHT | FOLLOW_BOTTOM);
    AddChild(fFrameScroll);
    fFrameScroll->SetLocation(bounds.left, bounds.bottom + 1 - fScrollBarSize);
    int first = 0;
    int last = 0;
    VisibleFrameRange(&first, &last);
    // A page step is 12 frames less than the visible span, so neighbouring pages overlap: a span
    // of 100 gives a step of 88. Very narrow panels still move by 1.
    fFrameScroll->SetStepSize(1, std::max(last - first - 12, 1));

    fRowScroll = new QK_ScrollBar(std::max(bounds.Height() - fRulerTop - fScrollBarSize, 1), true,
                                  Timeline::RowsScrolled, FOLLOW_TOP | FOLLOW_RIGHT | FOLLOW_BOTTOM);
    AddChild(fRowScroll);
    fRowScroll->SetLocation(bounds.right + 1 - fScrollBarSize, bounds.top + fRulerTop);
    fRowScrollPos = 0;
    fRowScroll->SetStepSize(17, 51);
    // This comes after the tabs and the row scroll bar exist, since FitToolRows does nothing
    // without them.
    FitToolRows();
    FixupScrollbars();
}

/// What lies below the tool bars moves down or up as they take more rows or fewer.
void TimelineWnd::FitToolRows() {
    // The shift is measured against the tool view's present height, so a repeated call with the
    // same rows finds 0 and moves nothing.
    const int shift = PlixToolView::HeightFor(fToolView->Rows()) - fToolView->Height();
    if (shift == 0 || !fPageTabBar || !fRowScroll)
        return;
    fToolView->SetShape(fToolView->Width(), fToolView->Height() + shift);
    // The slider may be null. A view whose y is negative lies above the panel's top and is left
    // where it is.
    for (QK_View* below : std::initializer_list<QK_View*>{fPageTabBar, fFrameSlider}) {
        if (below && below->Location().y >= 0)
            below->SetLocation(below->Location().x, below->Location().y + shift);
    }
    fRulerTop += shift;
    fRowScroll->SetLocation(fRowScroll->Location().x, fRowScroll->Location().y + shift);
    // The bar's top moved by the shift, so its height gives up the same amount and its lower end
    // stays put: 20 points down, 20 points shorter.
    fRowScroll->SetShape(fRowScroll->Width(), std::max(fRowScroll->Height() - shift, 1));
    FixupScrollbars();
    InitBackground();
    Redraw();
}

void TimelineWnd::DetachedFromWindow() {
    StopAutoScroll();
    QK_DockingView::DetachedFromWindow();
}

void TimelineWnd::OnClose() {
    if (fOwnerWnd)
        AppHost::Current().FloaterClosed(this);
}

void TimelineWnd::GetMinMaxSize(QK_Point* min, QK_Point* max) {
    QK_DockingView::GetMinMaxSize(min, max);
    min->x = 200;
    if (fToolView)
        min->x = std::max(min->x, fToolView->NarrowestWidth());
    min->y = 200;
    *max = {10000, 10000};
}

// The document and its frame

void TimelineWnd::SetDoc(VexoDoc* doc) {
    fDoc = doc;
    fCurFrame = 0;
    // A reopened file has the same UUIDs, but a drag does not go on into another document.
    fPressedLayer.Forget();
    fDropLayer.Forget();
    if (fDoc) {
        Enable(true);
        fCurFrame = fDoc->CurFrame();
        UpdatePalette(false);
        // SetFrame returns early when the frame is unchanged. A value that no clamped frame can
        // equal gets it past that test.
        fCurFrame = kNoFrame;
        SetFrame(fDoc->CurFrame(), false);
        // Set again because SetFrame leaves fCurFrame alone when the slider is there, and it would
        // keep the marker value.
        fCurFrame = fDoc->CurFrame();
    } else {
        gPlayStart = gPlayEnd = -1;
        Enable(false);
    }
    // The tabs go first: the old ones may name pages of a document that is going.
    if (fPageTabBar)
        fPageTabBar->UpdateTabs(fDoc);
    if (QK_Layer* layer = Layer()) {
        layer->InitBackground();
        layer->Refresh();
    }
}

int TimelineWnd::PageOffset() const {
    if (VexoGlobals::PlixViewMode != PLIX_VIEW_DIRECTOR && VexoGlobals::PlixViewMode != PLIX_VIEW_CAMERA)
        return 0;
    const VexoLayer* page = PlixUtils::CurrentPage(fDoc);
    return page ? page->TimingOffset() : 0;
}

// Only the display is shifted; fCurFrame stays a document frame. With a page offset of -48,
// document frame 60 is shown as 12.
int TimelineWnd::ShownFrame(int docFrame) const {
    return docFrame + PageOffset();
}

void TimelineWnd::SetFrame(int frame, bool partial) {
    // This is set ahead of the early returns, so after a call with an unchanged frame both fields
    // are equal.
    fPrevFrame = fCurFrame;
    if (!fDoc)
        return;
    frame = std::max(frame, 0);
    if (frame == fCurFrame)
        return;
    // With a slider, only its value changes here: there is no scrolling, and fCurFrame is not
    // updated.
    if (fFrameSlider) {
        fFrameSlider->SetValue(frame);
        return;
    }
    // The scroll range follows at once, or the frame could not be scrolled into view below.
    if (frame > fFrameCapacity) {
        // The 48 spare frames keep the range from growing at every frame of playback: going to
        // 1100 from a capacity of 1024 gives 1148, enough for the next 48 frames.
        fFrameCapacity = frame + 48;
        FixupScrollbars();
    }
    fCurFrame = frame;
    // A document that already stands at this frame is not shown again.
    if (fDoc->CurFrame() != frame)
        VexoRenderMgr::ShowFrameForEditing(*fDoc, frame, true);
    const int scrolledFrom = fFrameScroll->Value();
    MakeFrameVisible(-1, partial);
    // After scrolling to the right, everything on screen has moved, so redrawing a strip would
    // leave stale pixels beside it.
    if (!partial || fFrameScroll->Value() > scrolledFrom) {
        DrawMe(false);
        Refresh();
        return;
    }
    DrawMe(true);
    // The strip below is built from the previous frame rightward, so a step back, or no valid
    // previous frame, needs the full refresh.
    if (fCurFrame < fPrevFrame || fPrevFrame < 0) {
        Refresh();
        return;
    }
    const FrameScale scale = Scale();
    const QK_Rect keys = KeyframeRect();
    // The strip runs from the previous frame to two frames past the start of the current one. At 8
    // points a frame, with the view starting at frame 0, going from 10 to 11 refreshes x 80 to 104
    // from the left of the key area.
    QK_Rect strip(keys.left + (ShownFrame(fPrevFrame) - scale.fFirst) * fFrameWidth, RulerRect().bottom - 9,
                  keys.left + (ShownFrame(fCurFrame) - scale.fFirst + 2) * fFrameWidth, keys.bottom);
    // A negative inset widens the strip by 3 on both sides, because the current-frame line is
    // wider than such narrow frames.
    if (fFrameWidth < 3)
        strip.InsetBy(-3, 0);
    if (!strip.IsNormal() || strip.IsEmpty())
        Refresh();
    else
        Refresh(strip);
}

// Needs a document; UpdatePalette checks for one before calling. The selected layers are cleared
// separately because they need not be among the children of the group shown.
void TimelineWnd::ResetKeySummaries() {
    if (VexoLayer* selected = fDoc->SelLayer())
        selected->ClearLayerKeyCount();
    const int selectedCount = fDoc->CountSelectedLayers();
    for (int i = 0; i < selectedCount; ++i)
        if (VexoLayer* layer = fDoc->GetSelectedLayer(i))
            layer->ClearLayerKeyCount();
    fDoc->ClearCameraKeyCount();
    GroupLayer* group = ShownGroup();
    if (!group)
        return;
    // In panel view child 0 is the panel's shape, which has no row and so no summary to clear.
    const int first = VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL ? 1 : 0;
    for (int i = first; i < group->CountLayers(); ++i)
        group->Layer(i)->ClearLayerKeyCount();
}

void TimelineWnd::GrowCapacityForChannels(bool selectionBasedOnly) {
    VexoLayer* layer = fDoc->SelLayer();
    if (!layer)
        return;
    const int groups = std::min(layer->NumChannels(), kMaxChannelGroups);
    for (int i = 0; i < groups; ++i) {
        VexoLayerChannel info;
        info.noNames = true;
        layer->GetChannelInfo(i, &info, false);
        if (selectionBasedOnly && !info.selectionBased)
            continue;
        for (int j = 0; j < info.subChannelCount; ++j) {
            const AnimChannel* channel = layer->Channel(i, j, fDoc);
            if (!channel)
                continue;
            // Channel times count from the layer's own start, so taking off the timing offset
            // gives document frames. A duration of 1200 with an offset of 100 ends at 1100, which
            // raises a capacity of 1024 to 1148. The sum is done in 64 bits so that extreme
            // offsets cannot overflow, and is cut to int's range when stored.
            const int64_t shift = info.channelID <= kLastLayerChannelID ? -int64_t{layer->TotalTimingOffset()} : 0;
            const int64_t end = channel->Duration() + shift;
            if (end > fFrameCapacity)
                fFrameCapacity = SaturateToInt(end + 48);
        }
    }
}

void TimelineWnd::UpdatePalette(bool keepSummaries) {
    if (!fDoc)
        return;
    fDocEndFrame = fDoc->EndFrame();
    if (!keepSummaries) {
        // The pose name goes into the title only while the panel is in a window and not docked.
        if (Window() && !IsDocked()) {
            QK_String title = QK_App::AppString("/Windows/Timeline/Title=Timeline");
            if (const VexoLayer* selected = fDoc->SelLayer(); selected && *selected->CurrentPose()) {
                title += " : ";
                title += selected->CurrentPose();
            }
            SetTitle(title);
        }
        ResetKeySummaries();
    }
    if (!fDoc->SelLayer())
        return;
    GrowCapacityForChannels(false);
    if (fFrameSlider) {
        // The range is set before the value, so that the current frame is judged against the new
        // limits. It goes to three times the end: for a document ending at 200, up to 600.
        fFrameSlider->SetRange(0, 3 * fDoc->EndFrame());
        fFrameSlider->SetValue(fDoc->CurFrame());
    }
    FixupScrollbars();
}

void TimelineWnd::AddKey(int /*channelID*/) {
    if (!fDoc)
        return;
    const int capacity = fFrameCapacity;
    // A new key lies at the current frame, so covering that frame is enough; no spare frames are
    // added.
    GrowCapacity(fDoc->CurFrame());
    if (fFrameCapacity != capacity)
        FixupScrollbars();
    DrawMe(false);
    Refresh();
}

void TimelineWnd::UpdateSelChannels() {
    if (!fDoc || !fDoc->SelLayer())
        return;
    const int capacity = fFrameCapacity;
    // Only channels marked as selection based are read again, which costs less than the full pass
    // in UpdatePalette.
    GrowCapacityForChannels(true);
    // Keys moved past the ruler's end can be scrolled to.
    if (fFrameCapacity != capacity)
        FixupScrollbars();
    DrawMe(false);
    Refresh();
}

void TimelineWnd::UpdatePageTabs() {
    if (fPageTabBar)
        fPageTabBar->UpdateTabs(fDoc);
}

// Unlike UpdatePageTabs, this repaints the tabs as they are and does not read the pages again.
void TimelineWnd::RedrawPageTabs() {
    if (!fPageTabBar)
        return;
    fPageTabBar->InitBackground();
    fPageTabBar->Refresh();
}

// The width changes when the message comes back through HandleMessage to Zoom, not in this call.
void TimelineWnd::ZoomIn() {
    SendMessage(Timeline::ZoomIn);
}

void TimelineWnd::ZoomOut() {
    SendMessage(Timeline::ZoomOut);
}

void TimelineWnd::Zoom(bool in) {
    // The width doubles or halves within its limits: from 8, three steps in reach 64 and three
    // steps out reach 1, and further steps change nothing.
    fFrameWidth = in ? std::min(2 * fFrameWidth, kMaxFrameWidth) : std::max(fFrameWidth / 2, kMinFrameWidth);
    FixupScrollbars();
    Redraw();
}

void TimelineWnd::Redraw() {
    DrawMe(false);
    Refresh();
}

// Messages

void TimelineWnd::GoToFrame(int frame) {
    // The key navigation methods give -1 when there is no such key, so those commands end here
    // without moving.
    if (frame < 0 || !fDoc)
        return;
    VexoRenderMgr::ShowFrameForEditing(*fDoc, frame, true);
    SendToSelf(Msg::FrameChanged);
    SendToSelf(Msg::RefreshControls);
}

void TimelineWnd::HandleMessage(QK_Message* message) {
    switch (message->fWhat) {
        case Msg::RefreshPanels:
        case Msg::RedrawTimeline:
            // RedrawTimeline keeps the key summaries and the title; RefreshPanels rebuilds both.
            UpdatePalette(message->fWhat == Msg::RedrawTimeline);
            InitBackground();
            Refresh();
            return;
        case Msg::SelectedChannelsChanged: UpdateSelChannels(); return;
        case Msg::PreviousStopPoint: GoToFrame(GetPrevKeyframe()); return;
        case Msg::NextStopPoint: GoToFrame(GetNextKeyFrame()); return;
        case Msg::NextCameraStopPoint: GoToFrame(GetNextCameraKeyFrame()); return;
        case Msg::PreviousCameraStopPoint: GoToFrame(GetPrevCameraKeyFrame()); return;
        case Msg::NextObjectStopPoint: GoToFrame(GetNextSelObjectKeyFrame()); return;
        case Msg::PreviousObjectStopPoint: GoToFrame(GetPrevSelObjectKeyFrame()); return;
        case Timeline::FrameScrolled: Redraw(); return;
        case Timeline::RowsScrolled:
            // Drawing and picking use this copy of the position, so it must follow the bar before
            // the redraw.
            fRowScrollPos = fRowScroll->Value();
            Redraw();
            return;
        case Timeline::SliderMoved:
            if (fFrameSlider)
                GoToFrame(fFrameSlider->Value());
            return;
        // Each tick replays the last mouse position as a move, so a drag keeps scrolling while the
        // mouse is held still. There is no message to pass, hence the null.
        case Timeline::AutoScrollTick: OnMouseMove(fMouseLast, fDragModifiers, nullptr); return;
        case Timeline::ZoomOut: Zoom(false); return;
        case Timeline::ZoomIn: Zoom(true); return;
        default:
            // With an owner window, unhandled messages take the docking view's usual way; without
            // one they go to the host's window.
            if (fOwnerWnd)
                QK_DockingView::HandleMessage(message);
            else
                AppHost::Current().SendToWindow(*message);
    }
}

// Codes that HandleMessage does not know travel on through its default branch.
void TimelineWnd::SendToSelf(int code) {
    SendMessage(code);
}

void TimelineWnd::SendToWindow(int code) {
    AppHost::Current().Send(code);
}

void TimelineWnd::SendToMainLayer(int code) {
    AppHost::Current().SendToPane(code);
}

void TimelineWnd::SendRefreshPanels() {
    if (fOwnerWnd) {
        QK_Message message(Msg::RefreshPanels);
        // The owner handles the message within this call, so its panels may have been refreshed by
        // the time it returns.
        fOwnerWnd->HandleMessage(&message);
    } else {
        SendMessage(Msg::RefreshPanels);
    }
}

void TimelineWnd::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    const bool shift = modifiers & MODIFIER_SHIFT;
    switch (key) {
        case KEY_RETURN:
            // Return is used only when a view has the focus; otherwise it falls through to the
            // base class.
            if (Layer() && Layer()->FocusView()) {
                SendToSelf(Msg::FocusEditView);
                return;
            }
            break;
        case KEY_PAGEUP:
            // The paging keys and End are consumed even without a document, so they never reach
            // the base class.
            if (fDoc)
                SendToSelf(shift ? Timeline::PageUpShift : Timeline::PageUp);
            return;
        case KEY_PAGEDOWN:
            if (fDoc)
                SendToSelf(shift ? Timeline::PageDownShift : Timeline::PageDown);
            return;
        case KEY_END:
            if (fDoc)
                SendToSelf(Timeline::EndKey);
            return;
        default: break;
    }
    QK_View::OnKeyDown(key, modifiers, rawKey);
}
