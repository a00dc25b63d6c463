#pragma once

#include <memory>
#include <vector>

#include "base/message/qk_handler.h"
#include "base/thread/qk_mutex.h"
#include "gui/window/qk_platform_image.h"
#include "gui/window/view_geometry.h"
#include "gui/window/weak_ptr.h"
#include "platform/input_codes.h"

class QK_DC;
class QK_DockingView;
class QK_Graphics;
class QK_StringList;
class QK_View;
class QK_Wnd;
class WindowMenu;

/// A pane of a window: the main pane, a dialog, a menu, a tooltip. It owns its top-level views and the image that they
/// paint into, keeps the keyboard focus among them, and routes the window's events to them.
///
/// Points given to a layer are in its own coordinates.
class QK_Layer : public QK_Handler, public Watchable {
public:
    explicit QK_Layer(unsigned resizingMode = FOLLOW_LEFT_TOP);
    ~QK_Layer() override;

    /// Passes the message to the window.
    void HandleMessage(QK_Message* message) override;

    // The window and the views (qk_layer.cpp)

    /// For a floating layer, its own panel. Null while detached.
    QK_Wnd* Window() const { return fWindow; }
    bool IsFreeFloating() const { return fFloatingOwner != nullptr; }
    /// The window that a floating layer was added to.
    QK_Wnd* FreeFloatingWnd() const { return fFloatingOwner; }
    /// The window's lock; false while detached.
    bool Lock(int timeout = kWaitForever);
    void Unlock();
    virtual void AttachedToWindow();
    virtual void DetachedFromWindow();
    /// A window refuses to close while a modal layer lies above its bottom one.
    virtual bool IsModal() { return true; }
    /// A window deletes, with itself, the layers that have no other owner.
    virtual bool HasOwner() { return false; }

    /// Takes the view over.
    void AddChild(QK_View* view);
    /// The caller takes the view back. Returns how many are left.
    int RemoveChild(QK_View* view);
    int CountChildren() const { return static_cast<int>(fViews.size()); }
    /// Null when out of range.
    QK_View* GetChild(int index) const;
    virtual void DockView(QK_DockingView*) {}
    virtual void UndockView(QK_DockingView*) {}

    // Place and size

    /// In the window's coordinates.
    QK_Rect Frame() const { return fFrame; }
    QK_Rect Bounds() const { return RectAt({}, Shape()); }
    QK_Point Location() const { return fFrame.LeftTop(); }
    QK_Point Shape() const { return fFrame.Size(); }
    unsigned ResizingMode() const { return fResizingMode; }
    void SetLocation(int x, int y);
    /// A new size clears the image; InitBackground paints it again.
    void SetShape(int width, int height);
    void LayerToWnd(QK_Point& point) const { point += Location(); }
    void WndToLayer(QK_Point& point) const { point -= Location(); }
    virtual void OnResize(QK_Point oldSize, QK_Point newSize);
    /// With one view, beside a menu bar, takes the size that it prefers.
    virtual void DoLayout();

    // Menus

    /// Names the view, a QK_MenuSource, whose menus the window shows in the desktop's menu bar while the layer is
    /// attached. This neither adds the view nor takes it over.
    void AddMenuBar(QK_View* menuBar);
    QK_View* MenuBar() const { return fMenuBar; }
    /// Copies the menus to the desktop's bar. Attaching does it; call it again when labels or shortcuts change.
    void DeferredMacAddMenuBar();
    /// Called before a menu shows or a shortcut fires, to set the enabled and checked states.
    virtual void UpdateMenus() {}
    virtual void OpenedMenu() {}
    virtual void ClosedMenu() {}

    // Pixels (qk_layer_drawing.cpp)

    /// The layer's size times the window's pixel scale.
    const QK_image* LayerImage() const { return fImage.Image(); }
    /// The layer's one drawing context, set up for the whole layer until a view asks for it. Null without an image.
    QK_Graphics* LayerGraphics();
    /// Gives a context the window's pixel scale and begins drawing with it.
    void PrepareGraphicsObject(QK_Graphics* graphics) const;
    /// Has the image put on the screen soon.
    virtual void Refresh(QK_Rect rect);
    void Refresh() { Refresh(Bounds()); }
    /// The same before returning.
    virtual void RefreshNow(QK_Rect rect);
    void RefreshNow() { RefreshNow(Bounds()); }
    virtual void OnDraw(QK_Rect rect);
    /// The image is new: paint the background, then call the base for the views.
    virtual void InitBackground();
    void PixelScaleFactorChanged() { RemakeImage(); }
    /// Null while detached.
    QK_DC* DC();
    void ReleaseDC(QK_DC* dc);

    // Focus and input (qk_layer_input.cpp)

    /// Null clears the focus.
    void SetFocus(QK_View* view);
    QK_View* FocusView() const { return fFocusView; }
    /// Whether Tab moves the focus.
    virtual bool TabAdvance() { return false; }
    /// The top-level view that has the present press.
    QK_View* MouseDownView() const { return fMouseDownView; }
    /// Records the view under the pointer; the one before it gets a last move, to drop its hover look.
    void SetMouseMovedView(QK_View* view);
    QK_View* MouseMovedView() const { return fMouseMovedView; }

    virtual void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message);
    /// A press beside the top layer, or beside a floating one.
    virtual void OnMouseDownOutside(QK_Point, unsigned /*button*/, unsigned /*modifiers*/, QK_Message*) {}
    virtual void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message);
    virtual void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message);
    virtual void OnMouseWheel(float distance, QK_Point where, unsigned modifiers, QK_Message* message);
    virtual void OnGestureMagnification(float magnification, QK_Point where, unsigned modifiers, QK_Message* message);
    virtual void OnMouseExitedWnd();
    virtual void OnKeyDown(int key, unsigned modifiers, int rawKey);
    virtual void OnKeyUp(int key, unsigned modifiers, int rawKey);
    virtual void OnFileDrop(QK_StringList& paths, QK_Point where, unsigned modifiers);
    virtual void OnMessageDrop(QK_Message* message, QK_Point where, unsigned modifiers);

private:
    friend class QK_View;
    friend class QK_Wnd;

    void RemakeImage();
    QK_Graphics* GraphicsFor(const QK_image* image, QK_Point offset);
    void MoveFrame(QK_Point topLeft);
    void DropFocus();
    void ForgetPress();
    void LeaveWindow();
    void FocusForPress(QK_View* view);
    void MoveFocusByTab(bool backwards);
    QK_View* KeyTarget();
    QK_View* SpinTarget(QK_Point where);

    QK_Wnd* fWindow = nullptr;
    QK_Wnd* fFloatingOwner = nullptr;
    QK_Point fFloatingPosition;  ///< In the floating owner's coordinates.
    bool fAttached = false;
    QK_Rect fFrame;
    unsigned fResizingMode;
    QK_PlatformImage fImage;
    std::unique_ptr<QK_Graphics> fGraphics;
    std::vector<QK_View*> fViews;
    WeakPtr<QK_View> fMouseDownView;
    WeakPtr<QK_View> fMouseMovedView;
    WeakPtr<QK_View> fFocusView;
    WeakPtr<QK_View> fMenuBar;
    std::unique_ptr<WindowMenu> fWindowMenu;
};
