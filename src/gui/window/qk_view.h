#pragma once

#include <memory>
#include <vector>

#include "base/message/qk_handler.h"
#include "base/text/qk_string.h"
#include "base/thread/qk_mutex.h"
#include "gfx/image/qk_image.h"
#include "gui/window/view_geometry.h"
#include "gui/window/weak_ptr.h"
#include "platform/input_codes.h"

class QK_Cursor;
class QK_Graphics;
class QK_Layer;
class QK_StringList;
class QK_ViewToolTip;
class QK_Wnd;

/// A rectangle in the tree of views inside a layer, and the base of every widget. A view owns its children. It has no
/// pixels of its own: it paints its part of the layer's image through ViewGraphics, and then calls Refresh.
///
/// Points given to a view are in its own coordinates, with the origin at its top left.
class QK_View : public QK_Handler, public Watchable {
public:
    explicit QK_View(unsigned resizingMode = FOLLOW_LEFT_TOP);
    QK_View(const QK_Rect& frame, unsigned resizingMode);
    ~QK_View() override;

    /// Passes the message to the parent, or to the layer.
    void HandleMessage(QK_Message* message) override;

    // The tree (qk_view.cpp)

    /// Takes the child over.
    virtual void AddChild(QK_View* child);
    /// The caller takes the child back.
    virtual void RemoveChild(QK_View* child);
    int CountChildren() const { return static_cast<int>(fChildren.size()); }
    /// Null when out of range.
    QK_View* GetChild(int index) const;
    QK_View* Parent() const { return fParent; }
    /// Whether `view` is the parent, or the parent's parent, and so on.
    bool IsAncestorView(const QK_View* view) const;
    QK_Layer* Layer() const;
    QK_Wnd* Window() const;
    /// The window's lock; false without a window.
    bool Lock(int timeout = kWaitForever);
    void Unlock();
    virtual void AttachedToWindow();
    virtual void DetachedFromWindow();

    // Place and size (qk_view_geometry.cpp)

    /// In the parent's coordinates.
    QK_Rect Frame() const { return fFrame; }
    QK_Rect Bounds() const { return RectAt({}, Shape()); }
    QK_Rect LayerFrame() const;
    QK_Point Location() const { return fFrame.LeftTop(); }
    QK_Point Shape() const { return fFrame.Size(); }
    int Width() const { return fFrame.Width(); }
    int Height() const { return fFrame.Height(); }
    void SetLocation(int x, int y);
    /// The first size that a view is given also becomes its preferred size.
    virtual void SetShape(int width, int height);
    /// Without OnFrameChange and OnResize.
    virtual void SetShapeEventless(int width, int height);
    /// Replaces the preferred size too.
    virtual void SetShapeForced(int width, int height);
    void SetPreferredSize(int width, int height) { fPreferredSize = {width, height}; }
    virtual QK_Point MinSize();
    virtual QK_Point PreferredSize() { return fPreferredSize; }
    virtual QK_Point MaxSize();
    void SetResizingMode(unsigned mode) { fResizingMode = mode; }
    unsigned ResizingMode() const { return fResizingMode; }
    void SetAlignment(unsigned alignment) { fAlignment = alignment; }
    unsigned Alignment() const { return fAlignment; }
    void SetIndent(int indent) { fIndent = indent; }
    int Indent() const { return fIndent; }

    /// Moves and sizes the children by their resizing modes.
    virtual void OnResize(QK_Point oldSize, QK_Point newSize);
    /// This view or one of its ancestors has moved or changed size.
    virtual void OnFrameChange();
    virtual void DoLayout();
    /// Lays out again inside the present size.
    virtual void DoReLayout();

    // A view outside any layer converts nothing.
    void ViewToLayer(QK_Point& point) const { point += LayerOrigin(); }
    void ViewToLayer(QK_Rect& rect) const { rect = Shifted(rect, LayerOrigin()); }
    void LayerToView(QK_Point& point) const { point -= LayerOrigin(); }
    void LayerToView(QK_Rect& rect) const { rect = Shifted(rect, QK_Point() - LayerOrigin()); }
    void ViewToWnd(QK_Point& point) const { point += WindowOrigin(); }
    void ViewToWnd(QK_Rect& rect) const { rect = Shifted(rect, WindowOrigin()); }
    void WndToView(QK_Point& point) const { point -= WindowOrigin(); }
    /// Cuts a rectangle to what the ancestors and the layer leave of it, and puts it in layer coordinates.
    /// False when nothing is left.
    bool ClipToLayer(QK_Rect& rect) const;

    // Pixels (qk_view_drawing.cpp)

    /// Device pixels to a point; 1 without a window.
    int PixelScaleFactor() const;
    QK_Rect BoundsWithPixelScaling() const { return Scaled(Bounds(), PixelScaleFactor()); }
    QK_Rect LayerFrameWithPixelScaling() const { return Scaled(LayerFrame(), PixelScaleFactor()); }
    const QK_image* LayerImage() const;
    /// The visible part of the view in the layer's image; null when there is none.
    QK_image* ViewImage();
    /// The layer's one drawing context, set up for this view until the next view asks for it. Null as ViewImage is.
    QK_Graphics* ViewGraphics();
    /// Has what was painted put on the screen soon.
    virtual void Refresh();
    virtual void Refresh(QK_Rect rect);
    /// The same before returning.
    virtual void RefreshNow();
    virtual void RefreshNow(QK_Rect rect);
    /// Some part of the layer, perhaps not this one, is being put on the screen.
    virtual void OnDraw();
    /// The layer's image is new: paint everything, then call the base for the children.
    virtual void InitBackground();
    /// True for a top-level view that draws straight to the window; the layer's image then leaves its area alone.
    virtual bool BlitMyself() { return false; }

    // Focus and enabling (qk_view_focus.cpp)

    void Focus(bool focus);
    bool IsFocused() const { return fFocused; }
    bool ContainsFocus() const;
    /// The next view of this subtree that Tab should reach, or null.
    QK_View* AdvanceFocus(bool backwards);
    /// The children too.
    void Enable(bool enable);
    bool IsEnabled() const { return fEnabled; }
    virtual bool AcceptsFocus() { return false; }
    virtual void OnFocus(bool /*focused*/) {}
    virtual void OnEnable(bool /*enabled*/) {}
    /// A focused view that answers true to either keeps Return from its dialog.
    virtual bool AcceptsReturnKey() { return false; }
    virtual bool IgnoreReturnKey() { return false; }
    /// Asked of gFocusedTextControl after every mouse release.
    virtual void RestoreNativeFocus() {}

    // Input (qk_view_input.cpp). By default presses, moves and releases go on to the parent.

    virtual void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message);
    virtual void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message);
    virtual void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message);
    /// These two reach the deepest view under the pointer first, and then each of its ancestors.
    virtual void OnMouseWheel(float /*distance*/, QK_Point, unsigned /*modifiers*/, QK_Message*) {}
    virtual void OnGestureMagnification(float /*magnification*/, QK_Point, unsigned /*modifiers*/, QK_Message*) {}
    virtual void OnMouseExitedWnd();
    virtual void OnKeyDown(int /*key*/, unsigned /*modifiers*/, int /*rawKey*/) {}
    virtual void OnKeyUp(int /*key*/, unsigned /*modifiers*/, int /*rawKey*/) {}
    virtual void OnFileDrop(QK_StringList& paths, QK_Point where, unsigned modifiers);
    virtual void OnMessageDrop(QK_Message* message, QK_Point where, unsigned modifiers);

    // These carry an event down the tree. The view that takes a press gets the rest of the drag.
    virtual void _OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message);
    virtual void _OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message);
    virtual void _OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message);
    void _OnMouseWheel(float distance, QK_Point where, unsigned modifiers, QK_Message* message);
    void _OnGestureMagnification(float magnification, QK_Point where, unsigned modifiers, QK_Message* message);

    /// Whether the button was pressed in this view, or in a descendant, and is still held.
    bool IsMouseDragging(unsigned button = BUTTON_ANY) const;
    /// The child that has the present press; the view itself when it landed on none; null between presses.
    QK_View* MouseDownChild() const { return fMouseDownChild; }
    /// The cursor stays the caller's.
    void SetCursor(QK_Cursor* cursor);
    QK_Cursor* Cursor() const { return fCursor; }
    void SetToolTip(const char* text) { fToolTipText = text; }
    const char* ToolTipText() const { return fToolTipText; }

protected:
    void InsertChild(QK_View* child, int index);
    /// Offers the view's tooltip, with this text, at a point of the view.
    void ShowToolTip(QK_Point where, const char* text, int maxWidth = -1);

private:
    friend class QK_Layer;
    using Spin = void (QK_View::*)(float, QK_Point, unsigned, QK_Message*);

    QK_Point LayerOrigin() const;
    QK_Point WindowOrigin() const;
    void Resize(int width, int height);
    void ShowCursor() const;
    void RouteSpin(Spin hook, float amount, QK_Point where, unsigned modifiers, QK_Message* message);
    void ForgetPress();
    void DropFocusWithin();

    QK_Rect fFrame;
    QK_Point fPreferredSize{-1, -1};  ///< Negative until set.
    unsigned fResizingMode;
    unsigned fAlignment = ALIGN_CENTER;
    int fIndent = 0;
    QK_Layer* fLayer = nullptr;  ///< Of a top-level view only.
    QK_View* fParent = nullptr;
    std::vector<QK_View*> fChildren;
    WeakPtr<QK_View> fMouseDownChild;
    unsigned fHeldButtons = 0;
    bool fFocused = false;
    bool fEnabled = true;
    QK_Cursor* fCursor = nullptr;
    QK_String fToolTipText;
    std::unique_ptr<QK_ViewToolTip> fToolTip;
    QK_image fViewImage;
};

/// The one view of the process that has the keyboard focus.
inline QK_View* gGlobalFocusView = nullptr;
/// The text field that is being edited. It sets this itself; keys typed in other windows are then sent to its window.
inline QK_View* gFocusedTextControl = nullptr;
