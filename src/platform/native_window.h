#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/math/qk_rect.h"
#include "platform/input_events.h"

class NativeCursor;
class NativeMenuClient;
struct NativeMenuItem;
struct QK_image;

/// A window's pixels, for the length of one paint event.
class NativeCanvas {
public:
    /// Draws a 32-bit image with straight alpha over `target`, but only inside the `clip` rectangles.
    virtual void DrawImage(const QK_image& image, bool useAlpha, const QK_Rect& target,
                           const std::vector<QK_Rect>& clip) = 0;

protected:
    ~NativeCanvas() = default;
};

/// Receives a window's events. The window may be deleted inside any of them but Paint.
class NativeWindowClient {
public:
    virtual void MouseDown(const PointerEvent& event) = 0;
    virtual void MouseUp(const PointerEvent& event) = 0;
    virtual void MouseMoved(const PointerEvent& event) = 0;
    /// One notch of a wheel is 1; positive is up and left.
    virtual void Scrolled(const PointerEvent& event, float vertical, float horizontal) = 0;
    virtual void Pinched(const PointerEvent& event, float magnification) = 0;
    virtual void MouseEntered() = 0;
    virtual void MouseExited() = 0;
    /// A held key repeats its press, but not its release.
    virtual void KeyDown(const KeyEvent& event) = 0;
    virtual void KeyUp(const KeyEvent& event) = 0;
    virtual bool AcceptsFiles(const std::vector<std::string>& paths) = 0;
    virtual void FilesDropped(const std::vector<std::string>& paths, QK_Point where) = 0;

    virtual void Paint(NativeCanvas& canvas, const QK_Rect& area) = 0;
    virtual void Resized() = 0;
    virtual void Moved() = 0;
    virtual void GetSizeLimits(QK_Point& smallest, QK_Point& largest) = 0;
    virtual void KeyStateChanged(bool isKey) = 0;
    /// The close box was pressed. The client closes the window by deleting it.
    virtual void CloseRequested() = 0;

protected:
    ~NativeWindowClient() = default;
};

/// A top-level window. Its content lies below the title bar and the menu bar; all lengths are points.
///
/// At most one window is the key window. Taking or losing that role is reported at once, without waiting for the
/// window manager, and always before the press that causes it.
class NativeWindow {
public:
    enum Style : unsigned {
        kTitled = 1,
        kClosable = 2,
        kMinimizable = 4,
        kResizable = 8,
        kPanel = 16,  ///< Floats over its owner.
    };

    /// The window starts hidden. `content` is in screen coordinates; `owner` may be null, and may go first.
    static std::unique_ptr<NativeWindow> Create(NativeWindowClient& client, const QK_Rect& content, unsigned style,
                                                NativeWindow* owner);
    static NativeWindow* KeyWindow();
    virtual ~NativeWindow() = default;

    virtual void SetTitle(const std::string& title) = 0;
    virtual std::string Title() const = 0;
    /// The items are the bar's menus; none removes the bar. The content keeps its size.
    virtual void SetMenuBar(const std::vector<NativeMenuItem>& menus, NativeMenuClient* client) = 0;
    /// Null is the arrow.
    virtual void SetCursor(const NativeCursor* cursor) = 0;

    virtual void Show(bool makeKey) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    /// The desktop has put the window on the screen where it was last placed, at the size it was last given, and, if
    /// it is the key window, given it the keyboard.
    virtual bool HasSettled() const = 0;
    /// Brings a visible window to the front and gives it the keyboard.
    virtual void MakeKey() = 0;
    virtual void Raise() = 0;
    virtual void Unminimize() = 0;
    /// While it shows, a modal window keeps input from all windows but those it owns.
    virtual void SetModal(bool modal) = 0;
    virtual void AllowFullScreen(bool allow) = 0;

    virtual QK_Point ContentSize() const = 0;
    /// Keeps the top left corner, and reports Resized before it returns.
    virtual void SetContentSize(QK_Point size) = 0;
    /// A floor under the client's smallest size, for the user's resizing of a resizable window; (0, 0) for none.
    virtual void SetContentMinimum(QK_Point smallest) = 0;
    virtual QK_Point ContentMinimum() const = 0;
    /// The whole window with its decoration, in screen coordinates.
    virtual QK_Rect Frame() const = 0;
    virtual void MoveFrameTo(QK_Point topLeft) = 0;
    /// The screen position of the content's top left corner.
    virtual QK_Point ContentOrigin() const = 0;
    /// Device pixels to a point, rounded and at least 1.
    virtual int PixelScale() const = 0;

    /// Requests are merged into one paint event.
    virtual void Invalidate(const QK_Rect& area) = 0;
    /// Puts the area on the screen before it returns, without running timers, posted work or input.
    virtual void PaintNow(const QK_Rect& area) = 0;
};
