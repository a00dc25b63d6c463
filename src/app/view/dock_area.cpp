/*
 * Turns the panels' real frames into a DockLayout, lets that do the arithmetic, and writes the
 * result back. Layout() takes a snapshot, the caller changes the copy, and Apply() moves the
 * panels and then fits the edit views into what is left. The two library flags cannot be read off
 * a frame, so they live here between snapshots. A drag runs through BeginDrag(), DragTo() and
 * EndDrag(), and holds either a panel edge or the dividers between the views.
 */
#include "app/view/dock_area.h"

#include <algorithm>

#include "app/shell/companion_windows.h"
#include "app/shell/status_bar.h"
#include "app/view/main_layer.h"
#include "app/view/viewports.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_base_widget.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_docking_view.h"
#include "gui/window/qk_wnd.h"

namespace {

// Pairs a panel with its frame in DockLayout, so that Layout(), Apply() and PaintHeaders() go
// through the same panels without a branch for each.
constexpr std::pair<PanelKind, std::optional<QK_Rect> DockLayout::*> kPanelFrames[] = {
    {PanelKind::Timeline, &DockLayout::fTimeline},
    {PanelKind::Library, &DockLayout::fLibrary},
    {PanelKind::ObjectStopPoint, &DockLayout::fObjectPanel},
    {PanelKind::CameraStopPoint, &DockLayout::fCameraPanel},
};

QK_Point MinSizeOf(QK_DockingView& panel) {
    QK_Point min;
    QK_Point max;
    panel.GetMinMaxSize(&min, &max);
    return min;
}

void PaintGrip(QK_Graphics* g, const QK_Rect& bar) {
    constexpr int kHalfWidth = 64;
    constexpr int kRidgeSpacing = 4;
    // For a bar from 0 to 299 the middle is 149, the grip runs from 85 to 213, and the ridges
    // stand at 89, 93 and so on up to 209.
    const int middle = (bar.left + bar.right) / 2;
    const QK_Rect grip(middle - kHalfWidth, bar.top, middle + kHalfWidth, bar.bottom);
    PaintRect(g, grip, QK_ColorOps::WidgetHighlight, QK_BaseWidget::TinyCornerRadius());
    for (int x = grip.left + kRidgeSpacing; x <= grip.right - kRidgeSpacing; x += kRidgeSpacing)
        PaintVLine(g, grip.top + 3, grip.bottom, x, QK_ColorOps::WidgetOutline);
    PaintFrame(g, grip, QK_ColorOps::WidgetOutline, QK_BaseWidget::TinyCornerRadius());
}

void PaintTitle(QK_Graphics* g, const QK_Rect& bar, const char* title) {
    g->SetFont(QK_App::gBoldSmallFont);
    // The copy one pixel down and to the right goes first, so that the text proper covers it and
    // leaves a thin edge showing.
    PaintText(g, title, Shifted(bar, {1, 1}), kTextCenter, QK_ColorOps::WidgetFill);
    PaintText(g, title, bar, kTextCenter, QK_ColorOps::Text);
}

QK_Cursor* CursorFor(unsigned dividers) {
    switch (dividers) {
        case kVerticalDivider: return VexoGlobals::Curs_hresize.get();
        case kHorizontalDivider: return VexoGlobals::Curs_vresize.get();
        // Reached when both kinds of divider meet under the pointer. ShowCursor() has already left
        // out kNoDivider.
        default: return VexoGlobals::Curs_resize.get();
    }
}

}  // namespace

QK_DockingView* DockArea::Docked(PanelKind kind) const {
    // Null both when the panel is not docked and when there is no main window to have companions,
    // so callers need just one check.
    return fLayer.Companions() ? fLayer.Companions()->DockedPanel(kind) : nullptr;
}

DockLayout DockArea::Layout() const {
    DockLayout layout;
    layout.fBounds = fLayer.Bounds();
    layout.fStatusBar = fLayer.GetStatusBar()->Frame();
    layout.fStatusBarOnTop = VexoGlobals::TopStatusBar;
    layout.fTitleTextHeight = QK_App::gBoldSmallFont->LineToLineHeight();
    for (const auto& [kind, frame] : kPanelFrames) {
        // A panel that is not docked leaves its frame empty, and that is how DockLayout knows to
        // give its room to the others.
        if (const QK_DockingView* panel = Docked(kind))
            layout.*frame = panel->Frame();
    }
    layout.fLibraryFullHeight = fLibraryFullHeight;
    layout.fLibraryDraggedFree = fLibraryDraggedFree;
    return layout;
}

void DockArea::Apply(const DockLayout& layout) {
    fLibraryFullHeight = layout.fLibraryFullHeight;
    fLibraryDraggedFree = layout.fLibraryDraggedFree;
    for (const auto& [kind, member] : kPanelFrames) {
        QK_DockingView* panel = Docked(kind);
        const std::optional<QK_Rect>& frame = layout.*member;
        // A frame is applied just where the layout has one and the panel is still docked.
        if (!panel || !frame)
            continue;
        panel->SetLocation(frame->left, frame->top);
        // A panel that has merely moved is not given its size again.
        if (panel->Shape() != frame->Size())
            panel->SetShape(frame->Width(), frame->Height());
    }
    if (QK_DockingView* library = Docked(PanelKind::Library))
        library->SetResizingMode(FOLLOW_LEFT | FOLLOW_BOTTOM | (layout.fTimeline ? 0u : FOLLOW_RIGHT));
    fLayer.Views().FitInto(layout.ViewportBounds());
}

int DockArea::MaxTimelineHeight() {
    const int room = Layout().MaxTimelineHeight();
    QK_DockingView* timeline = Docked(PanelKind::Timeline);
    QK_Wnd* window = fLayer.Window();
    // Without a timeline the room is kUnlimitedHeight, which limits nothing.
    if (!timeline || !window)
        return room;
    const QK_Point min = MinSizeOf(*timeline);
    const QK_Point size = window->Bounds().Size();
    if (min.y <= room && min.x <= size.x)
        return room;
    // With room for 150, a minimum of 200 and a window 700 high, the window grows to 750 and the
    // timeline may be 200 high.
    window->SetShape(std::max(size.x, min.x), size.y + std::max(min.y - room, 0));
    return min.y;
}

void DockArea::Arrange() {
    // This may resize the window, so it has to run before Layout() reads the bounds.
    const int maxTimelineHeight = MaxTimelineHeight();
    DockLayout layout = Layout();
    layout.Arrange(maxTimelineHeight);
    Apply(layout);
}

void DockArea::ArrangeForSize(QK_Point size) {
    DockLayout layout = Layout();
    // The layer still has its old size here, so the coming one replaces it in the snapshot. The
    // status bar's frame is taken as it stands, and a bar at the bottom decides where the panels
    // end.
    layout.fBounds = RectAt({}, size);
    QK_DockingView* timeline = Docked(PanelKind::Timeline);
    // The window's size is already settled, so instead of enlarging it this lets the timeline keep
    // its minimum height even where the room is less.
    layout.Arrange(std::max(layout.MaxTimelineHeight(), timeline ? MinSizeOf(*timeline).y : 0));
    Apply(layout);
}

void DockArea::PaintHeaders(QK_Graphics* g) const {
    const DockLayout layout = Layout();
    for (const auto& [kind, member] : kPanelFrames) {
        const std::optional<QK_Rect>& frame = layout.*member;
        if (!frame)
            continue;
        // The stop point panels have a title in place of a grip. Their frames are filled in just
        // when Docked() finds them, so Title() needs no check.
        const bool canBeDragged = kind == PanelKind::Timeline || kind == PanelKind::Library;
        const QK_Rect bar = canBeDragged ? DockLayout::GrabBar(*frame) : layout.TitleBar(*frame);
        PaintGradient(g, bar, QK_ColorOps::ButtonGradient1, QK_ColorOps::ButtonGradient2);
        if (canBeDragged)
            PaintGrip(g, bar);
        else
            PaintTitle(g, bar, Docked(kind)->Title());
        PaintFrame(g, bar, QK_ColorOps::WidgetOutline);
    }
}

// Dragging

bool DockArea::BeginDrag(QK_Point where) {
    fDraggedEdge = Layout().EdgeAt(where);
    // A panel edge wins over a divider at the same point, so one drag does not move both.
    fDraggedDividers = fDraggedEdge ? kNoDivider : fLayer.Views().DividersAt(where);
    fLastDragY = where.y;
    return IsDragging();
}

void DockArea::DragTo(QK_Point where) {
    if (fDraggedEdge) {
        DockLayout layout = Layout();
        // Panel edges move by the distance since the last call, while dividers are given the point
        // itself.
        layout.DragEdge(*fDraggedEdge, where.y - fLastDragY);
        // The layout's own limit is used, not DockArea's, so that dragging does not enlarge the
        // window.
        layout.Arrange(layout.MaxTimelineHeight());
        Apply(layout);
    } else {
        fLayer.Views().MoveDividers(fDraggedDividers, where);
    }
    fLastDragY = where.y;
}

void DockArea::EndDrag() {
    // Letting go of the library makes it settle at one of its two heights. The timeline stays
    // where the drag left it.
    if (fDraggedEdge == DockLayout::Edge::Library) {
        DockLayout layout = Layout();
        layout.ReleaseLibrary();
        layout.Arrange(layout.MaxTimelineHeight());
        Apply(layout);
    }
    fDraggedEdge.reset();
    fDraggedDividers = kNoDivider;
}

void DockArea::ShowCursor(QK_Point where) const {
    // During a drag the cursor follows what was picked up, not what lies under the pointer, which
    // may have run ahead of the edge.
    unsigned dividers = IsDragging() ? fDraggedDividers : fLayer.Views().DividersAt(where);
    if (IsDragging() ? fDraggedEdge : Layout().EdgeAt(where))
        dividers = kHorizontalDivider;
    if (dividers != kNoDivider && fLayer.Window())
        fLayer.Window()->SetCursor(CursorFor(dividers));
}
