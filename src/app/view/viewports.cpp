/*
 * Keeps a set of edit views in step with a layout that says where each one goes. Create builds one
 * view per cell, in cell order, and Place later relies on that order to match views to cells by
 * index. Moving a divider or fitting new bounds changes the layout first and then places the views
 * again. One view is current; it follows the keyboard focus within the set.
 */
#include "app/view/viewports.h"

#include <algorithm>
#include <utility>

#include "app/view/plix_view.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/event_scope.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"

void Viewports::Create(int count, const QK_Rect& bounds, VexoDoc* doc, ToolScript* tool) {
    RemoveAll();
    fLayout = {bounds, ViewportLayout::DividersFor(count)};
    for (const ViewportLayout::Cell& cell : fLayout.Cells()) {
        fViews.push_back(new PlixView(cell.fFrame, doc, cell.fResizingMode, fLayout.fDividers != kNoDivider));
        fViews.back()->SetCurTool(tool);
        fLayer.AddChild(fViews.back());
    }
    fCurrent = fViews.front();
    FocusCurrent();
    UpdateTouchAreas();
}

void Viewports::RemoveAll() {
    fCurrent = nullptr;
    fLayout.fDividers = kNoDivider;
    // The list is emptied before the first view is touched, so code that runs while a tool is
    // detached finds no views here and no current one.
    for (PlixView* view : std::exchange(fViews, {})) {
        view->SetCurTool(nullptr);
        fLayer.RemoveChild(view);
        // A tool may have closed the document in the middle of one of the view's events.
        DeleteAfterEvent(view);
    }
}

void Viewports::FitInto(const QK_Rect& bounds) {
    fLayout.Resize(bounds);
    Place();
}

void Viewports::MoveDividers(unsigned dividers, QK_Point where) {
    fLayout.Move(dividers, where);
    Place();
}

void Viewports::Place() {
    const std::vector<ViewportLayout::Cell> cells = fLayout.Cells();
    // The loop counts views, not cells: after RemoveAll the layout still yields one cell, but
    // there is no view to put in it.
    for (size_t i = 0; i < fViews.size(); ++i) {
        const QK_Rect& frame = cells[i].fFrame;
        fViews[i]->SetLocation(frame.left, frame.top);
        if (fViews[i]->Shape() != frame.Size())
            fViews[i]->SetShape(frame.Width(), frame.Height());
    }
}

PlixView* Viewports::At(int index) const {
    return index >= 0 && index < std::ssize(fViews) ? fViews[index] : nullptr;
}

void Viewports::FollowFocus() {
    const auto focused = std::ranges::find(fViews, fLayer.FocusView());
    // The focus may also be on something that is not one of these views; the current view then
    // stays as it is.
    if (focused == fViews.end() || *focused == fCurrent)
        return;
    fCurrent = *focused;
    UpdateTouchAreas();
    Redraw();
}

void Viewports::FocusCurrent() {
    if (fCurrent)
        fCurrent->Focus(true);
}

void Viewports::UpdateTouchAreas() {
    if (QK_Wnd* window = fLayer.Window())
        window->UpdateTouchHitRects(false);
}

// Drawing runs the tool's script, which may replace the views.

void Viewports::Redraw() {
    // The view is looked up again at each step, as an iterator would dangle once the list is
    // replaced. If four views become one during the first drawing, At(1) is null and the loop
    // ends.
    for (int index = 0; At(index); ++index)
        At(index)->DrawMe();
}

void Viewports::RedrawOthers() {
    for (int index = 0; At(index); ++index) {
        if (At(index) != fCurrent)
            At(index)->DrawMe();
    }
}

void Viewports::RedrawCurrentIfOpenGL() {
    if (fCurrent && fCurrent->IsGLViewValid())
        fCurrent->DrawMe();
}

void Viewports::PaintFrames(QK_Graphics* g) const {
    if (fViews.empty())
        return;
    for (const PlixView* view : fViews) {
        // The rectangles lie outside the views, in the gap the layout leaves. Beside a view that
        // ends at 97, the outline runs at 98 and the bevel at 99. A single view has no neighbour
        // and gets no bevel.
        if (fViews.size() > 1)
            PaintBevel(g, Inset(view->Frame(), -2, -2), QK_ColorOps::WidgetShadow, QK_ColorOps::WidgetHighlight);
        PaintFrame(g, Inset(view->Frame(), -1, -1), QK_ColorOps::WidgetOutline);
    }
    PaintFrame(g, Inset(fLayout.fBounds, -1, -1), QK_ColorOps::WidgetOutline);
}
