#pragma once

#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"

/// A layer in which Tab moves the focus.
class TabbingLayer : public QK_Layer {
public:
    using QK_Layer::QK_Layer;
    bool TabAdvance() override { return true; }
};

/// The window of a floating panel.
class QK_DockingWnd : public QK_Wnd {
public:
    QK_DockingWnd(const char* title, QK_Rect rect, bool resizable, unsigned kind, QK_Wnd* owner, QK_DockingView* panel);

    /// The panel has moved out, and hears no more.
    void ForgetPanel();
    void OnClose() override;
    void GetMinMaxSize(QK_Point* min, QK_Point* max) override;
    /// Return and Escape end the editing of a field.
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;

private:
    WeakPtr<QK_DockingView> fPanel;
};
