/*
 * Moves a panel between a dock layer and a floating window, and keeps its size under a preference
 * name. Dock and Float each announce the change, leave the present place and then join the new
 * one. Two weak pointers record where the panel is, and leaving a place empties its record before
 * calling out to the layer or window.
 */
#include "gui/window/qk_docking_view.h"

#include <utility>

#include "gui/window/qk_docking_wnd.h"
#include "gui/window/saved_shape.h"

QK_DockingView::QK_DockingView(const char* title, QK_Rect floatingRect, bool resizable, unsigned windowKind,
                               QK_Wnd* owner, const char* prefName)
    : QK_View(FOLLOW_ALL),
      fOwnerWnd(owner),
      fTitle(title),
      fFloatingRect(floatingRect),
      fResizable(resizable),
      fWindowKind(windowKind),
      fPrefName(prefName) {
    // A stored size counts only for a resizable panel; otherwise, or when none is stored, the
    // floating rectangle gives the size.
    const QK_Point size = (resizable ? LoadShape(fPrefName) : std::nullopt).value_or(floatingRect.Size());
    QK_View::SetShape(size.x, size.y);
}

QK_DockingView::~QK_DockingView() = default;

void QK_DockingView::HandleMessage(QK_Message* message) {
    if (fOwnerWnd)
        fOwnerWnd->HandleMessage(message);
}

void QK_DockingView::SetTitle(const char* title) {
    fTitle = title;
    if (fFloatingWnd)
        fFloatingWnd->SetTitle(fTitle);
}

void QK_DockingView::GetMinMaxSize(QK_Point* min, QK_Point* max) {
    *min = {10, 10};
    *max = {10000, 10000};
}

void QK_DockingView::LeaveDock() {
    QK_Layer* layer = std::exchange(fDockLayer, {});
    if (!layer)
        return;
    layer->UndockView(this);
    layer->RemoveChild(this);
    layer->InitBackground();
    layer->Refresh();
}

void QK_DockingView::LeaveFloatingWindow() {
    QK_DockingWnd* window = std::exchange(fFloatingWnd, {});
    if (!window)
        return;
    // The panel must be out of the layer before the window closes, or it would be deleted along
    // with the window.
    if (QK_Layer* layer = Layer())
        layer->RemoveChild(this);
    // Once forgotten, the panel gets no OnClose from this window, so a move into a dock is not
    // reported as a close.
    window->ForgetPanel();
    window->CloseWindow();
}

void QK_DockingView::Dock(QK_Layer* layer, unsigned resizingMode) {
    ViewDockStateWillChange();
    LeaveFloatingWindow();
    LeaveDock();
    SetResizingMode(resizingMode);
    fDockLayer = layer;
    layer->AddChild(this);
    layer->DockView(this);
    layer->InitBackground();
    layer->Refresh();
}

void QK_DockingView::Float() {
    if (fFloatingWnd)
        return;
    ViewDockStateWillChange();
    LeaveDock();
    SetResizingMode(FOLLOW_ALL);
    SetLocation(0, 0);
    auto* layer = new TabbingLayer(FOLLOW_ALL);
    layer->SetShape(Width(), Height());
    layer->AddChild(this);

    const QK_Rect rect = RectAt(fFloatingRect.LeftTop(), Shape());
    fFloatingWnd = new QK_DockingWnd(fTitle, rect, fResizable, fWindowKind, fOwnerWnd, this);
    fFloatingWnd->AddLayer(layer);
    fFloatingWnd->RestoreLocation(fPrefName);
    if (fResizable)
        fFloatingWnd->RestoreShape(fPrefName);
    fFloatingWnd->Show();
}

void QK_DockingView::CloseWindow() {
    // Here a floating panel stays in its window, so it hears OnClose and goes with the window. A
    // docked one is only taken out, and the caller then has to delete it.
    if (QK_DockingWnd* window = std::exchange(fFloatingWnd, {}))
        window->CloseWindow();
    else if (QK_Layer* layer = std::exchange(fDockLayer, {}))
        layer->RemoveChild(this);
}

void QK_DockingView::StoreWindowShape() {
    if (fFloatingWnd)
        fFloatingWnd->StoreWindowShape();
    else
        SaveShape(fPrefName, Shape());
}
