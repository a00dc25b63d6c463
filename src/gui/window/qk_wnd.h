#pragma once

#include <memory>
#include <vector>

#include "base/message/qk_handler.h"
#include "base/text/qk_string.h"
#include "base/thread/qk_mutex.h"
#include "base/thread/qk_stopwatch.h"
#include "gui/window/view_geometry.h"
#include "gui/window/weak_ptr.h"
#include "platform/input_codes.h"

class NativeWindow;
class QK_Cursor;
class QK_DC;
class QK_Layer;
class QK_PlatformImage;
class QK_StringList;
class QKi_ContentView;
class TimerSource;

/// The kinds of window.
enum : unsigned {
    WND_DOCUMENT = 0,
    WND_STARTUP = 1,  ///< A document window made before the application object; it posts no notifications.
    WND_DIALOG = 2,   ///< A title bar without buttons.
    WND_TITLED = 3,
    WND_BORDERLESS = 4,
    WND_POPUP = 5,  ///< The borderless panel of a floating layer.
    WND_PANEL = 6,  ///< Floats over its owner, with a close box.
    WND_PANEL_NO_CLOSE = 7,
    WND_PANEL_RESIZABLE = 8,
};

/// A top-level window: a stack of layers to which it routes the user's events, with timers and a modal loop.
///
/// Make a window with new. It deletes itself when it closes, but never in the middle of one of its own events.
/// All of it belongs to the main thread, but for PostMessageToQueue and the lock. Lengths are points; window
/// coordinates start at the top left of the content, screen coordinates at the top left of the desktop.
class QK_Wnd : public QK_Handler, public Watchable {
public:
    static constexpr int kMaxLayers = 16;

    /// `content` is in screen coordinates. The window starts hidden.
    QK_Wnd(const char* title, QK_Rect content, bool resizable, unsigned kind = WND_DOCUMENT, QK_Wnd* owner = nullptr);
    ~QK_Wnd() override;

    /// Passes the message to the owner, or else to the application.
    void HandleMessage(QK_Message* message) override;
    virtual void HandleModalStateChangeNotice(QK_Message*) {}

    // Life (qk_wnd.cpp)

    /// Every window that exists, the oldest first.
    static const std::vector<QK_Wnd*>& AllWindows();
    QK_Wnd* Owner() const { return fOwner; }
    unsigned Kind() const { return fKind; }
    NativeWindow* PlatformWindow() const { return fNative.get(); }
    static QK_Wnd* PlatformWindowToQK_Wnd(const NativeWindow* nativeWindow);
    /// Where the desktop's events come in.
    QKi_ContentView& ContentView() const { return *fContentView; }

    virtual void Show();
    void ShowNoActivate();
    void Hide();
    bool IsShowing() const;
    /// Brings the window to the front and gives it the keyboard.
    void SetFocus();
    bool HasFocus() const;
    void SetTitle(const char* title);
    QK_String Title() const;
    void SetWindowIcon(int) {}
    virtual void EnableFullScreen(bool enable);
    /// Runs before every showing. The first time it restores the size and place, and calls OnCreate.
    virtual void PrepareToShow();
    virtual void OnCreate() {}
    virtual void OnActivateWindow();
    virtual void OnDeactivateWindow();

    /// Asks CloseOK, unless the application is ending; then calls OnClose and deletes the window. Inside one of the
    /// window's own events all that waits until the event is over.
    void CloseWindow();
    /// From CloseWindow until the window is gone, unless CloseOK refused.
    bool IsClosePending() const { return fClosePending; }
    virtual bool CloseOK();
    virtual void OnClose() {}
    /// Marks the window as being inside an event. EventScope does so too, and nests.
    void SetEventHandling(bool handling);

    /// Recursive; held around every event. A timeout is in milliseconds.
    bool Lock(int timeout = kWaitForever);
    void Unlock();

    // Hooks of other desktops, which this one never calls.
    virtual void OnCopyData(const char*, int) {}
    virtual void EncodeRestorableState(void* /*coder*/) {}
    virtual void DecodeRestorableState(void* /*coder*/) {}

    // Layers and drawing (qk_wnd_layers.cpp)

    /// Puts the layer on top, or at the same place in a panel of its own. Beyond kMaxLayers nothing happens.
    virtual void AddLayer(QK_Layer* layer, bool floating = false, bool noActivate = false);
    /// The caller takes the layer back.
    virtual void RemoveLayer(QK_Layer* layer);
    void DestroyLayers();
    /// These three do not count floating layers. Index 0 is the bottom; out of range gives null.
    int CountLayers() const { return static_cast<int>(fLayers.size()); }
    QK_Layer* Layer(int index) const;
    bool ContainsLayer(const QK_Layer* layer) const;
    const std::vector<QK_Layer*>& FloatingLayers() const { return fFloatingLayers; }
    /// Whether this is the panel of a floating layer.
    bool IsFreeFloater() const;
    /// With one layer, lays it out and takes its size.
    virtual void DoLayout();

    /// Calls OnDraw of the layers in the area.
    void Redraw(QK_Rect area);
    /// Any thread may call Invalidate.
    void Invalidate();
    void InvalidateRect(QK_Rect area);
    void ForceImmediateRedrawRect(QK_Rect area);
    /// True inside the window's paint event.
    bool OKToDraw() const;
    QK_DC* DC(QK_Layer* layer);
    void ReleaseDC(QK_DC* dc);
    /// Device pixels to a point, as the layers' images have it.
    int PixelScaleFactor() const { return fPixelScale; }

    // Place and size (qk_wnd_geometry.cpp)

    QK_Rect Bounds() const;
    /// The bounds that the layers are laid out for.
    QK_Rect OldBounds() const { return fOldBounds; }
    /// The size of the content.
    void SetShape(int width, int height);
    /// The top left of the whole window, title bar included.
    void SetLocation(int x, int y);
    QK_Point GetLocation() const;
    void WndToScreen(QK_Point& point) const;
    void ScreenToWnd(QK_Point& point) const;
    /// Screen coordinates here do not depend on the height of any screen.
    void WndToWorld_old(QK_Point& point, int /*screenHeight*/) const { WndToScreen(point); }
    void WorldToWnd_old(QK_Point& point, int /*screenHeight*/) const { ScreenToWnd(point); }
    /// `high` puts the middle a third of the way down.
    void CenterOnScreen(bool high = false);
    void CenterOnParentScreen(bool high = false);
    void FillMainScreen();
    void CascadeFromWnd(QK_Wnd* other);
    /// Name the preferences from which the place and the size come at the first showing, and to which they go back.
    void RestoreLocation(const char* key) { fLocationKey = key; }
    void RestoreShape(const char* key) { fShapeKey = key; }
    void StoreWindowShape();
    /// Stores its place as well, as closing it does; for a run that ends without closing its windows.
    void StorePlacement();
    virtual void GetMinMaxSize(QK_Point* min, QK_Point* max);
    virtual void OnMove();
    virtual void OnResize(QK_Point oldSize, QK_Point newSize);
    virtual void UpdateTouchHitRects(bool /*remove*/) {}

    // Modal loops, timers and other threads (qk_wnd_loop.cpp)

    /// Shows the window and returns the code given to EndModal, by when the window has usually been deleted.
    int DoModal(bool unused = false);
    /// Only the first call counts.
    void EndModal(int result, bool closeAfterwards = true, bool abort = false);
    bool IsRunningModal() const { return fModalRun != nullptr; }
    static bool IsAnyRunningModal();
    bool ContinueModal() const { return !fModalEnded; }
    /// While locked more often than unlocked, the window ignores presses.
    void ModalLock() { ++fModalLockCount; }
    void ModalUnlock();
    bool IsModalLocked() const { return fModalLockCount > 0; }
    /// For a modal window that a press in any other window puts away, as a picture that says "click anywhere" does.
    /// The desktop then lets such presses through, and the press itself goes no further. Set it before DoModal.
    void SetEndedByPressesElsewhere(bool ended) { fEndedByPressesElsewhere = ended; }
    /// Ends, with MSG_OK, the modal runs of such windows other than `pressed`; true when there was one.
    static bool EndModalsForPressIn(const QK_Wnd& pressed);
    /// The close box of `closing`, which such a window over it holds back: ends their runs as a press would, and
    /// closes `closing` once the last of them is over. True when there was one.
    static bool EndModalsForCloseOf(QK_Wnd& closing);

    /// Sends `what` to `target` again and again. Returns the timer's id, or 0 on failure.
    unsigned SetTimer(float seconds, QK_Handler* target, int what);
    void KillTimer(unsigned id);
    void OnTimer(unsigned id);

    /// From any thread. Takes over a message made with new and has the main thread send it to the handler under its
    /// key "handler", or else to the window. It is dropped if the window closes first.
    void PostMessageToQueue(QK_Message* message, bool wait = false);

    // Input (qk_wnd_input.cpp). A message holds "where", "modifiers", "pressure", "eraser" and "doubleclick".

    void OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message);
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message);
    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message);
    void OnMouseWheel(float distance, QK_Point where, unsigned modifiers, QK_Message* message);
    void OnGestureMagnification(float magnification, QK_Point where, unsigned modifiers, QK_Message* message);
    void OnMouseEnter() { fMouseInside = true; }
    void OnMouseExit();
    virtual void OnKeyDown(int key, unsigned modifiers, int rawKey);
    virtual void OnKeyUp(int key, unsigned modifiers, int rawKey);
    virtual bool AcceptFileDrag(const char* /*path*/) { return true; }
    virtual void OnFileDrop(QK_StringList& paths, QK_Point where, unsigned modifiers);

    bool IsMouseDragging(unsigned button = BUTTON_ANY) const;
    bool CurrentlyProcessingMouseDownEvent() const { return fInMouseDown; }
    QK_Point MousePt() const { return fMousePoint; }
    unsigned Modifiers() const { return fModifiers; }
    bool IsMouseInside() const { return fMouseInside; }
    /// The next press will not be a double click.
    void BlockDoubleClick() { fClickClock.Stop(); }
    /// Has the release follow the present press at once.
    void SendMouseUpAfterMouseDown(bool send) { fMouseUpPending = send; }
    bool IsMouseUpPending() const { return fMouseUpPending; }
    /// The next release drops the message, which stays the caller's, on the top layer.
    void BeginDrag(QK_Message* message) { fDragMessage = message; }
    /// Null is the arrow. Every mouse move starts with none.
    void SetCursor(QK_Cursor* cursor);
    QK_Cursor* Cursor() const { return fCursor; }

    void CopyToOS(const char* text);
    void CopyToOS(const QK_PlatformImage* image);
    /// The clipboard's text; valid until the next call.
    const char* PasteFromOS();

    /// The panel of an open menu, which then gets this window's moves and releases.
    WeakPtr<QK_Wnd> fMouseTrackingWnd;
    /// Whether a panel passes Return and Escape on to its owner, as it does other keys.
    bool fForwardReturnEscape = true;

private:
    friend class EventScope;
    friend class LockRelease;
    friend class QKi_ContentView;
    struct ModalRun;
    using LayerSpin = void (QK_Layer::*)(float, QK_Point, unsigned, QK_Message*);

    struct Timer {
        unsigned id;
        QK_Handler* target;
        int what;
        TimerSource* source;
        int sourceID;
    };

    void ShowWindow(bool activate);
    void NotifyVisibility(int code);
    void CloseIfPending();
    void AddFloatingLayer(QK_Layer* layer, bool noActivate);
    void RemoveFloatingLayer(QK_Layer* layer);
    QK_Layer* TopLayer() const { return Layer(CountLayers() - 1); }
    QK_Layer* LayerAt(QK_Point where) const;
    std::vector<WeakPtr<QK_Layer>> LayersDownTo(QK_Point where) const;
    void RestorePlacement();
    void StoreLocation();
    void KeepOnScreen();
    void PullOntoScreen();
    void FitRememberedShape(QK_Rect& frame, const QK_Rect& area);
    void CenterIn(const QK_Rect& area, bool high);
    void StopModalLoop();
    void NotePointer(QK_Point where, unsigned modifiers);
    bool RepeatsLastPress(QK_Point where) const;
    void ClickBesideOwnersPopups();
    void PressBesideFloatingLayers(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message);
    void PressLayers(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message);
    void RouteSpin(LayerSpin hook, float amount, QK_Point where, unsigned modifiers, QK_Message* message);
    void RouteKey(bool down, int key, unsigned modifiers, int rawKey);
    void ShowCursor();

    WeakPtr<QK_Wnd> fOwner;
    unsigned fKind;
    std::unique_ptr<QKi_ContentView> fContentView;
    std::unique_ptr<NativeWindow> fNative;
    QK_Locker fLock;
    int fMainThreadLocks = 0;  ///< How often the main thread holds fLock.
    bool fFirstShowPending = true;
    int fEventDepth = 0;
    bool fHandlingEvent = false;
    bool fClosePending = false;
    bool fClosing = false;

    std::vector<QK_Layer*> fLayers;
    std::vector<QK_Layer*> fFloatingLayers;
    int fPixelScale = 1;
    QK_Rect fOldBounds;
    QK_String fLocationKey;
    QK_String fShapeKey;
    /// A remembered size too large for the screen, and what the window was made to fit it: until the user changes
    /// the size, the remembered one is kept.
    QK_Point fRememberedShape;
    QK_Point fFittedShape;

    ModalRun* fModalRun = nullptr;
    bool fModalEnded = false;
    bool fEndedByPressesElsewhere = false;
    int fModalLockCount = 0;
    std::vector<Timer> fTimers;

    WeakPtr<QK_Layer> fMouseDownLayer;
    WeakPtr<QK_Layer> fTopLayerAtLastPress;
    unsigned fHeldButtons = 0;
    unsigned fModifiers = 0;
    QK_Point fMousePoint;
    QK_Point fLastPressPoint;
    QK_Stopwatch fClickClock;
    bool fLastPressWasDouble = false;
    bool fInMouseDown = false;
    bool fMouseUpPending = false;
    bool fMouseInside = true;
    QK_Message* fDragMessage = nullptr;
    QK_Cursor* fCursor = nullptr;
    QK_String fPasteText;
};

/// The main window sets this to itself. It is cleared when that window is deleted.
inline QK_Wnd* gMainWnd = nullptr;
