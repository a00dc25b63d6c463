/*
 * Ties a floating window to its panel through a weak pointer: closing, size limits and the keys
 * that end editing consult the panel while it is there, and the window manages alone once it is
 * gone.
 */
#include "gui/window/qk_docking_wnd.h"

#include "gui/window/qk_docking_view.h"

QK_DockingWnd::QK_DockingWnd(const char* title, QK_Rect rect, bool resizable, unsigned kind, QK_Wnd* owner,
                             QK_DockingView* panel)
    : QK_Wnd(title, rect, resizable, kind, owner), fPanel(panel) {}

void QK_DockingWnd::ForgetPanel() {
    fPanel = {};
}

void QK_DockingWnd::OnClose() {
    Hide();
    if (fPanel)
        fPanel->OnClose();
}

void QK_DockingWnd::GetMinMaxSize(QK_Point* min, QK_Point* max) {
    if (fPanel)
        fPanel->GetMinMaxSize(min, max);
    else
        QK_Wnd::GetMinMaxSize(min, max);
}

void QK_DockingWnd::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    const QK_Layer* layer = fPanel ? fPanel->Layer() : nullptr;
    // Without an owner window or a focused view, both keys get the base class's handling.
    if (layer && layer->FocusView() && Owner() && (key == KEY_ESCAPE || key == KEY_RETURN))
        layer->FocusView()->Focus(false);
    else
        QK_Wnd::OnKeyDown(key, modifiers, rawKey);
}
