#pragma once

#include <vector>

#include "app/view/viewport_layout.h"

class PlixView;
class QK_Graphics;
class QK_Layer;
class ToolScript;
class VexoDoc;

/// The edit views, which are children of the layer, and the dividers between them.
class Viewports {
public:
    explicit Viewports(QK_Layer& layer) : fLayer(layer) {}

    /// Replaces the views; see ViewportLayout::DividersFor. The first becomes current, and takes the keyboard.
    void Create(int count, const QK_Rect& bounds, VexoDoc* doc, ToolScript* tool);
    void RemoveAll();
    void FitInto(const QK_Rect& bounds);

    const std::vector<PlixView*>& All() const { return fViews; }
    /// Both are null when there is none.
    PlixView* At(int index) const;
    PlixView* Current() const { return fCurrent; }
    /// Makes the view that has the keyboard the current one.
    void FollowFocus();
    void FocusCurrent();

    void Redraw();
    void RedrawOthers();
    /// An OpenGL view loses its picture to whatever has been drawn over it.
    void RedrawCurrentIfOpenGL();
    void PaintFrames(QK_Graphics* g) const;

    unsigned DividersAt(QK_Point where) const { return fLayout.DividersAt(where); }
    void MoveDividers(unsigned dividers, QK_Point where);

private:
    void Place();
    void UpdateTouchAreas();

    QK_Layer& fLayer;
    ViewportLayout fLayout{{}, kNoDivider};
    std::vector<PlixView*> fViews;
    PlixView* fCurrent = nullptr;
};
