// Where the parts of the timeline lie, and which frames it shows.

#include <algorithm>
#include <cmath>

#include "app/timeline/timeline_wnd.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_scroll_bar.h"

namespace {

/// The most frames a point of the panel stands for.
constexpr int kLastPickableFrame = 1000000;

}  // namespace

// The other areas are derived from this one, so a change here moves the ruler, the rows and the
// frame count together. The right and bottom edges leave room for the scroll bars.
QK_Rect TimelineWnd::KeyframeRect() const {
    QK_Rect rect = Bounds();
    rect.top += fRulerTop + fRulerHeight;
    rect.right -= fScrollBarSize;
    rect.bottom -= fScrollBarSize;
    return rect;
}

QK_Rect TimelineWnd::RulerRect() const {
    const QK_Rect keys = KeyframeRect();
    // The ruler ends one point above the keys: with a top of 30 and a height of 20 it covers 30 to
    // 49, and the keys start at 50.
    const int top = Bounds().top + fRulerTop;
    return {keys.left, top, keys.right, top + fRulerHeight - 1};
}

QK_Rect TimelineWnd::RowsRect() const {
    QK_Rect rows = KeyframeRect();
    rows.top += fLabelBandHeight;
    return rows;
}

void TimelineWnd::VisibleFrameRange(int* first, int* last) {
    *first = fFrameScroll ? fFrameScroll->Value() : 0;
    // In panel view the scroll bar counts from the panel's start, so its offset is taken off to
    // get document frames: value 0 with an offset of -48 gives frame 48.
    if (VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL && fDoc && fDoc->SelLayer())
        if (const VexoLayer* panel = PlixUtils::ParentPanel(fDoc->SelLayer()))
            *first -= panel->TimingOffset();
    const int count = std::max(KeyframeRect().Width() / fFrameWidth, 1);
    *last = *first + count - 1;
    // The range grows as the view nears its end, with 47 frames to spare so that not every step
    // resizes it. With 100 frames in view from 120, a capacity of 200 becomes 267.
    if (*first + count > fFrameCapacity) {
        fFrameCapacity = *first + count + 47;
        FixupScrollbars();
    }
}

FrameScale TimelineWnd::Scale() {
    FrameScale scale;
    scale.fLeft = KeyframeRect().left;
    scale.fWidth = fFrameWidth;
    VisibleFrameRange(&scale.fFirst, &scale.fLast);
    return scale;
}

void TimelineWnd::FixupScrollbars() {
    if (!fFrameScroll || !fRowScroll)
        return;
    // The value is read before the range changes and set again afterwards, so that a resize does
    // not scroll the view.
    const int first = fFrameScroll->Value();
    const int count = std::max(KeyframeRect().Width() / fFrameWidth, 1);
    fFrameScroll->SetRange(0, std::max(fFrameCapacity - count + 1, 0));
    // A page is the frames in view but a dozen, as when the bar was made: last - first - 12.
    fFrameScroll->SetStepSize(1, std::max(count - 1 - 12, 1));
    fFrameScroll->SetValue(first);

    // One row more than there are is allowed for. Ten rows of 20 need 220 points; in a height of
    // 180 the bar runs from 0 to 40.
    const int needed = (fSeqRowCount + 1) * fLayerRowHeight;
    const int height = KeyframeRect().Height();
    if (height < needed) {
        const int most = needed - height;
        fRowScroll->Enable(true);
        fRowScroll->SetRange(0, most);
        if (fRowScrollPos > most)
            fRowScrollPos = most;
        fRowScroll->SetValue(fRowScrollPos);
    } else {
        fRowScrollPos = 0;
        fRowScroll->SetValue(0);
        fRowScroll->Enable(false);
    }
}

void TimelineWnd::MakeFrameVisible(int frame, bool toLeft) {
    if (!fFrameScroll)
        return;
    // A negative frame stands for the document's current one.
    if (frame < 0)
        frame = fDoc ? fDoc->CurFrame() : 0;
    frame = ShownFrame(frame);
    int first = 0;
    int last = 0;
    VisibleFrameRange(&first, &last);
    // The scroll value and the first frame differ in panel view, so the view is moved by a
    // difference. With 0 to 99 in view, frame 98 moves the value from 0 to 1.
    const int value = fFrameScroll->Value();
    if (frame < first)
        fFrameScroll->SetValue(value + frame - first);
    else if (frame >= last - 2)
        fFrameScroll->SetValue(toLeft ? frame - 2 : value + frame + 2 - last);
}

int TimelineWnd::FirstPickableFrame() const {
    return VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL ? PlixUtils::PanelFrameToDocFrame(fDoc, 0) : 0;
}

int TimelineWnd::PickFrame(QK_Point where) {
    FrameScale scale = Scale();
    scale.fLeft = Bounds().left;
    return std::clamp(scale.FrameAt(where.x), FirstPickableFrame(), kLastPickableFrame);
}

GroupLayer* TimelineWnd::ShownGroup() const {
    if (!fDoc)
        return nullptr;
    VexoLayer* group = nullptr;
    if (VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL)
        group = fDoc->SelLayer() ? PlixUtils::ParentPanel(fDoc->SelLayer()) : nullptr;
    else
        group = PlixUtils::CurrentPage(fDoc);
    return group && group->IsGroupType() ? static_cast<GroupLayer*>(group) : nullptr;
}
