/*
 * Works out frames by plain arithmetic on rectangles whose right and bottom are the last pixels
 * inside. Arrange() sets the timeline first, then the stop point panels, then the library, which
 * may copy the timeline's height. DragEdge() and ReleaseLibrary() move just the top edges; the
 * changed heights are what Arrange() then reads, so it has to follow them.
 */
#include "app/view/dock_layout.h"

#include <algorithm>

#include "gui/window/view_geometry.h"

namespace {

// What a drag leaves of the edit views, and of the panel.
constexpr int kSmallestEditHeight = 100;
constexpr int kSmallestPanelHeight = 80;

/// In a very small window the lower limit wins.
void MoveTop(QK_Rect& panel, int dy, int highest, int lowest) {
    // The minimum is taken last: with highest 108 and lowest 60 the top becomes 60. std::clamp
    // does not allow limits in that order.
    panel.top = std::min(std::max(panel.top + dy, highest), lowest);
}

}  // namespace

QK_Rect DockLayout::ViewportBounds() const {
    QK_Rect bounds = fBounds;
    if (fStatusBarOnTop)
        bounds.top = fStatusBar.bottom + 1;
    // The timeline stands on a status bar at the bottom, so leaving out the one leaves out the
    // other.
    if (fTimeline)
        bounds.bottom = GrabBar(*fTimeline).top - 1;
    else if (!fStatusBarOnTop)
        bounds.bottom = fStatusBar.top - 1;
    // A library level with the timeline lies below the views. Once it stands higher it takes a
    // column from their left.
    if (fLibraryFullHeight || fLibraryDraggedFree)
        bounds.left += kLibraryWidth;
    if (const auto& side = fObjectPanel ? fObjectPanel : fCameraPanel)
        bounds.right = side->left - 1;
    return bounds;
}

int DockLayout::MaxTimelineHeight() const {
    if (!fTimeline)
        return kUnlimitedHeight;
    // The timeline runs under the stop point panels, so their heights count. Of 800, a status bar
    // of 20 and the grab bar leave 772; a camera panel of 200 with a title bar of 18 leaves 554.
    int height = fBounds.Height() - fStatusBar.Height() - kGrabBarHeight;
    for (const auto& panel : {fObjectPanel, fCameraPanel})
        height -= panel ? panel->Height() + TitleBarHeight() : 0;
    return height;
}

int DockLayout::MaxLibraryHeight() const {
    return fLibrary ? fBounds.Height() - fStatusBar.Height() - kGrabBarHeight : kUnlimitedHeight;
}

void DockLayout::Arrange(int maxTimelineHeight) {
    // Otherwise ViewportBounds() would keep a column free for a library that is gone.
    if (!fLibrary)
        fLibraryFullHeight = false;
    if (fTimeline) {
        const int height = std::min(fTimeline->Height(), maxTimelineHeight);
        // With the floor at 780 and a height of 200 the timeline fills rows 580 to 779, beside the
        // library if there is one.
        fTimeline->Set(fLibrary ? kLibraryWidth : 0, Floor() - height, fBounds.right, Floor() - 1);
    }
    ArrangeStopPointPanels();
    if (fLibrary) {
        const bool followsTimeline = fTimeline && !fLibraryFullHeight && !fLibraryDraggedFree;
        const int height = std::min((followsTimeline ? fTimeline : fLibrary)->Height(), MaxLibraryHeight());
        fLibrary = RectAt({0, Floor() - height}, {fTimeline ? kLibraryWidth : fBounds.Width(), height});
    }
}

void DockLayout::ArrangeStopPointPanels() {
    // The wider panel sets the width of both.
    const int width = std::max(fCameraPanel ? fCameraPanel->Width() : 0, fObjectPanel ? fObjectPanel->Width() : 0);
    int top = fStatusBarOnTop ? fStatusBar.bottom + 1 : 0;
    if (fCameraPanel) {
        fCameraPanel = RectAt({fBounds.right + 1 - width, top + TitleBarHeight()}, {width, fCameraPanel->Height()});
        // With title bars of 18, a camera panel 200 high fills rows 18 to 217, and the object
        // panel starts at 236, below its own title bar.
        top = fCameraPanel->bottom + 1;
    }
    if (fObjectPanel)
        fObjectPanel = RectAt({fBounds.right - width, top + TitleBarHeight()}, {width, fObjectPanel->Height()});
}

std::optional<DockLayout::Edge> DockLayout::EdgeAt(QK_Point where) const {
    if (fTimeline && GrabBar(*fTimeline).Contains(where))
        return Edge::Timeline;
    if (fLibrary && GrabBar(*fLibrary).Contains(where))
        return Edge::Library;
    return std::nullopt;
}

int DockLayout::HighestTimelineTop() const {
    int side = 0;
    for (const auto& panel : {fObjectPanel, fCameraPanel})
        side += panel ? panel->Height() + TitleBarHeight() + 1 : 0;
    // A panel of 200 with a title bar of 18 gives 219 + 8 = 227; without panels the limit is 108.
    return (side > 0 ? side : kSmallestEditHeight) + kGrabBarHeight;
}

void DockLayout::DragEdge(Edge edge, int dy) {
    const int lowest = fBounds.bottom - kSmallestPanelHeight;
    // A library level with the timeline cannot be dragged below it, so going down takes both
    // along. Going up, it leaves the timeline behind.
    const bool libraryPushesTimeline = dy > 0 && fTimeline && fLibrary && fLibrary->top == fTimeline->top;
    if (edge == Edge::Timeline || libraryPushesTimeline) {
        fLibraryDraggedFree = false;
        if (fTimeline)
            MoveTop(*fTimeline, dy, HighestTimelineTop(), lowest);
        if (fLibrary && !fLibraryFullHeight)
            MoveTop(*fLibrary, dy, HighestTimelineTop(), lowest);
    } else if (fLibrary) {
        fLibraryDraggedFree = true;
        MoveTop(*fLibrary, dy, kSmallestEditHeight, lowest);
    }
}

void DockLayout::ReleaseLibrary() {
    if (!fLibrary)
        return;
    fLibraryDraggedFree = false;
    const int restingTop = fTimeline ? fTimeline->top : fBounds.top;
    const int raised = restingTop - fLibrary->top;
    // With the timeline at 500 and the layer's top at 0, a library let go at 200 was raised by
    // 300, at least half of 500, and goes to the top; one let go at 300 drops back. The test for
    // more than zero matters when the resting top is the layer's top, where half the distance is
    // zero.
    fLibraryFullHeight = raised > 0 && raised >= (restingTop - fBounds.top) / 2;
    fLibrary->top = fLibraryFullHeight ? fBounds.top : restingTop;
}
