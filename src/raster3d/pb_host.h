#pragma once

#include <cstdint>
#include <string>

#include "media/support/pb_types.h"

/// An input event as the host's layer queued it.
struct SPB_HostEvent {
    /// The kinds, numbered so that the kind k is the bit 1 << k of an event mask.
    enum EKind : int {
        kLeftDown = 1,
        kLeftUp = 2,
        kRightDown = 3,
        kRightUp = 4,
        kMoved = 5,
        kLeftDragged = 6,
        kRightDragged = 7,
        kEntered = 8,
        kExited = 9,
        kKeyDown = 10,
        kKeyUp = 11,
        kOtherDown = 25,
        kOtherUp = 26,
        kOtherDragged = 27,
    };

    int kind = 0;
    CPB_Point where;         ///< On the screen, from the top left of the main screen.
    void* window = nullptr;  ///< The window it went to, if any.
};

// Event masks: one bit for each kind.
constexpr uint32_t kPB_MouseEvents = 0x0E0003FE;
constexpr uint32_t kPB_MouseDownEvents = 1u << SPB_HostEvent::kLeftDown;
constexpr uint32_t kPB_MouseUpEvents = 1u << SPB_HostEvent::kLeftUp;
constexpr uint32_t kPB_KeyDownEvents = 1u << SPB_HostEvent::kKeyDown;
constexpr uint32_t kPB_KeyUpEvents = 1u << SPB_HostEvent::kKeyUp;
constexpr uint32_t kPB_KeyboardEvents = kPB_KeyDownEvents | kPB_KeyUpEvents;
constexpr uint32_t kPB_AnyEvents = 0xFFFFFFFF;

/// What the library's window, screen and input helpers ask of the desktop. A window is the host's own window
/// object, passed through as an opaque pointer; a view is the content of a window. Points are in the desktop's
/// points, y down: on the screen from the top left of the main screen, in a window from the top left of its
/// content. The application installs one at start-up; without one the helpers answer as a desktop with one 32-bit
/// screen, no keys, no buttons and no windows would.
class IPB_Host {
public:
    virtual ~IPB_Host() = default;

    // Screens; the main one first.
    virtual int ScreenDepth() = 0;
    virtual int ScreenCount() = 0;
    virtual CPB_Rect ScreenFrame(int index) = 0;
    virtual CPB_Rect ScreenUsableFrame(int index) = 0;
    /// 0x00RRGGBB of the pixel at a point of the screen; false when none can be read.
    virtual bool ScreenPixel(CPB_Point where, uint32_t* rgb) = 0;

    // The mouse, the keyboard, the cursor.
    virtual CPB_Point MouseOnScreen() = 0;
    /// Bit 0 the primary button, bit 1 the secondary.
    virtual unsigned MouseButtons() = 0;
    /// The key of that virtual key code is down now (see pb_input.h for the codes).
    virtual bool KeyDown(int virtualKey) = 0;
    virtual void WarpMouse(CPB_Point where) = 0;
    virtual void ShowCursor(bool shown) = 0;
    virtual void SetCursor(void* cursor) = 0;
    virtual void Beep() = 0;
    /// The pressure of the latest pointer event, 1 for a mouse.
    virtual float Pressure() = 0;

    // Windows.
    virtual void* KeyWindow() = 0;
    /// The whole window on the screen, decoration included.
    virtual CPB_Rect WindowFrame(void* window) = 0;
    /// Where the content's top left corner lies on the screen.
    virtual CPB_Point ContentOrigin(void* window) = 0;
    virtual CPB_Point ContentSize(void* window) = 0;
    virtual void MoveWindow(void* window, CPB_Point topLeft) = 0;
    /// Keeps the top left corner.
    virtual void ResizeContent(void* window, CPB_Point size) = 0;
    /// The smallest content the user may resize the window to.
    virtual void SetContentMinimum(void* window, CPB_Point size) = 0;
    virtual CPB_Point ContentMinimum(void* window) = 0;
    virtual void ShowWindow(void* window, bool makeKey) = 0;
    virtual void HideWindow(void* window) = 0;
    virtual void RaiseWindow(void* window) = 0;
    /// Gives a visible window the keyboard.
    virtual void MakeKey(void* window) = 0;
    virtual bool IsWindowVisible(void* window) = 0;
    virtual void SetWindowTitle(void* window, const char* utf8) = 0;
    /// The title in UTF-8.
    virtual std::string WindowTitle(void* window) = 0;
    virtual void Invalidate(void* window, const CPB_Rect& area) = 0;

    // The input events that the host's layer queued as they went to the windows.
    virtual bool EventPending(uint32_t mask) = 0;
    virtual void DiscardEvents(uint32_t mask) = 0;
    /// Takes the oldest queued event of the mask; with `wait`, runs the desktop's events until one comes or no
    /// button is held.
    virtual bool TakeEvent(uint32_t mask, bool wait, SPB_HostEvent* event) = 0;
};

/// Installs `host` (null: none) and returns the one it replaces. It is not owned.
IPB_Host* PB_SetHost(IPB_Host* host);
IPB_Host* PB_GetHost();
