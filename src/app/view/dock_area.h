#pragma once

#include "app/view/dock_layout.h"

class MainLayer;
class QK_DockingView;
class QK_Graphics;
enum class PanelKind;

/// Keeps the main layer's docked panels and edit views where a DockLayout puts them, and lets the user drag the edges
/// between them.
class DockArea {
public:
    explicit DockArea(MainLayer& layer) : fLayer(layer) {}

    /// As things stand.
    DockLayout Layout() const;
    /// Enlarges the window when that is too small for the timeline.
    int MaxTimelineHeight();
    void Arrange();
    /// The layer is about to take this size.
    void ArrangeForSize(QK_Point size);
    /// The grab bars and title bars.
    void PaintHeaders(QK_Graphics* g) const;

    /// False when there is no edge at the point.
    bool BeginDrag(QK_Point where);
    bool IsDragging() const { return fDraggedEdge || fDraggedDividers; }
    void DragTo(QK_Point where);
    void EndDrag();
    /// Over an edge, and all through a drag.
    void ShowCursor(QK_Point where) const;

private:
    QK_DockingView* Docked(PanelKind kind) const;
    void Apply(const DockLayout& layout);

    MainLayer& fLayer;
    bool fLibraryFullHeight = false;
    bool fLibraryDraggedFree = false;
    std::optional<DockLayout::Edge> fDraggedEdge;
    unsigned fDraggedDividers = 0;
    int fLastDragY = 0;
};
