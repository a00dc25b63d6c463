#pragma once

#include <optional>

#include "base/math/qk_rect.h"

/// Where the docked panels and the edit views go in the main layer. It knows no windows: fill it in, work on it, and
/// read the frames back.
struct DockLayout {
    static constexpr int kGrabBarHeight = 8;
    static constexpr int kLibraryWidth = 300;
    static constexpr int kUnlimitedHeight = 10000;

    /// The edges that can be dragged.
    enum class Edge { Timeline, Library };

    /// What is left for the edit views.
    QK_Rect ViewportBounds() const;
    /// The room for each; kUnlimitedHeight when it is not docked.
    int MaxTimelineHeight() const;
    int MaxLibraryHeight() const;
    /// Puts each docked panel in its place.
    void Arrange(int maxTimelineHeight);

    /// Above the timeline and the library.
    static QK_Rect GrabBar(const QK_Rect& panel) { return Header(panel, kGrabBarHeight); }
    /// Above a stop point panel.
    QK_Rect TitleBar(const QK_Rect& panel) const { return Header(panel, TitleBarHeight()); }
    std::optional<Edge> EdgeAt(QK_Point where) const;
    // These two change the panels' heights, and Arrange does the rest.
    void DragEdge(Edge edge, int dy);
    /// The library goes up to the layer's top, or back to the timeline's.
    void ReleaseLibrary();

    QK_Rect fBounds;
    QK_Rect fStatusBar;
    bool fStatusBarOnTop = false;
    int fTitleTextHeight = 0;

    // The frames of those that are docked.
    std::optional<QK_Rect> fTimeline;
    std::optional<QK_Rect> fLibrary;
    std::optional<QK_Rect> fCameraPanel;
    std::optional<QK_Rect> fObjectPanel;

    bool fLibraryFullHeight = false;
    bool fLibraryDraggedFree = false;  ///< Its edge is being dragged without the timeline's.

private:
    static QK_Rect Header(const QK_Rect& panel, int height) {
        return {panel.left, panel.top - height, panel.right, panel.top - 1};
    }
    int TitleBarHeight() const { return fTitleTextHeight + 3; }
    /// The row below the timeline and the library.
    int Floor() const { return fStatusBarOnTop ? fBounds.bottom : fStatusBar.top; }
    void ArrangeStopPointPanels();
    int HighestTimelineTop() const;
};
