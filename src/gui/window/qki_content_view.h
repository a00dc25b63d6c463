#pragma once

#include "platform/native_window.h"

class QK_Message;
class QK_Wnd;

/// Turns the desktop's events into calls of one window, each inside an EventScope.
class QKi_ContentView final : public NativeWindowClient {
public:
    explicit QKi_ContentView(QK_Wnd* window) : fWnd(window) {}

    /// The window is being deleted.
    void Disconnect() { fWnd = nullptr; }
    /// Null outside the window's paint event.
    NativeCanvas* Canvas() const { return fCanvas; }

    void MouseDown(const PointerEvent& event) override;
    void MouseUp(const PointerEvent& event) override;
    void MouseMoved(const PointerEvent& event) override;
    void Scrolled(const PointerEvent& event, float vertical, float horizontal) override;
    void Pinched(const PointerEvent& event, float magnification) override;
    void MouseEntered() override;
    void MouseExited() override;
    void KeyDown(const KeyEvent& event) override;
    void KeyUp(const KeyEvent& event) override;
    bool AcceptsFiles(const std::vector<std::string>& paths) override;
    void FilesDropped(const std::vector<std::string>& paths, QK_Point where) override;
    void Paint(NativeCanvas& canvas, const QK_Rect& area) override;
    void Resized() override;
    void Moved() override;
    void GetSizeLimits(QK_Point& smallest, QK_Point& largest) override;
    void KeyStateChanged(bool isKey) override;
    void CloseRequested() override;

private:
    template <class Work>
    void Deliver(Work work);
    unsigned ReportedButton(unsigned button) const;
    void MakeUpForLostReleases(const PointerEvent& event, unsigned stillHeld);

    QK_Wnd* fWnd;
    NativeCanvas* fCanvas = nullptr;
    bool fLeftActsAsRight = false;  ///< The left button was pressed with Control.
    unsigned fPressedButtons = 0;   ///< The real buttons whose press the window has had, but not their release.
};
