#pragma once

#include "gui/window/qk_view.h"

class QK_DockingWnd;

/// A panel that is either docked in a layer or floats in a window of its own, and remembers its size.
///
/// A floating panel is deleted with its window, after OnClose. A docked one is deleted with its layer, or by its owner
/// after CloseWindow.
class QK_DockingView : public QK_View {
public:
    /// `owner` gets the panel's messages. With an empty `prefName` nothing is remembered.
    QK_DockingView(const char* title, QK_Rect floatingRect, bool resizable, unsigned windowKind, QK_Wnd* owner,
                   const char* prefName);
    ~QK_DockingView() override;

    void HandleMessage(QK_Message* message) override;

    const char* Title() const { return fTitle; }
    void SetTitle(const char* title);
    bool IsDocked() const { return fDockLayer != nullptr; }

    /// The layer's DockView puts the panel in its place.
    virtual void Dock(QK_Layer* layer, unsigned resizingMode);
    virtual void Float();
    virtual void ViewDockStateWillChange() {}
    /// Closes the floating window, or takes the panel out of its layer.
    void CloseWindow();
    /// The floating window is closing.
    virtual void OnClose() {}
    virtual void GetMinMaxSize(QK_Point* min, QK_Point* max);
    void StoreWindowShape();

protected:
    WeakPtr<QK_Wnd> fOwnerWnd;

private:
    void LeaveDock();
    void LeaveFloatingWindow();

    QK_String fTitle;
    QK_Rect fFloatingRect;
    bool fResizable;
    unsigned fWindowKind;
    QK_String fPrefName;
    WeakPtr<QK_DockingWnd> fFloatingWnd;
    WeakPtr<QK_Layer> fDockLayer;
};
