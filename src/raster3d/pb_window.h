#pragma once

#include <cstdint>

#include "media/support/pb_types.h"

// The library's helpers for windows, views, screens, the mouse, the keyboard, the event queue and the cursor,
// as plain functions over the installed host (pb_host.h). A window or a view is the host's window object; a null
// one, or a null point or rectangle, is refused with false, null or no change. Screen points are from the top left
// of the main screen, window points from the top left of the window's content, both y down.

// Coordinates. Points change in place; rectangles are converted corner by corner and stored normalised.
void PB_WindowToScreen(void* window, CPB_Point* point);
/// The inverse of PB_WindowToScreen.
void PB_ScreenToWindow(void* window, CPB_Point* point);
void PB_ViewToScreen(void* view, CPB_Point* point);
void PB_ClientToScreen(void* window, CPB_Point* point);
void PB_ScreenToClient(void* window, CPB_Point* point);
void PB_WindowToClient(void* window, CPB_Point* point);
void PB_ClientToWindow(void* window, CPB_Point* point);
void PB_WindowToScreen(void* window, CPB_Rect* rect);
void PB_ScreenToWindow(void* window, CPB_Rect* rect);
void PB_ClientToScreen(void* window, CPB_Rect* rect);
void PB_ScreenToClient(void* window, CPB_Rect* rect);
void PB_WindowToClient(void* window, CPB_Rect* rect);
void PB_ClientToWindow(void* window, CPB_Rect* rect);

/// A rectangle and a point of 16-bit edges, as older interfaces pass them.
struct SPB_OSRect {
    int16_t top, left, bottom, right;
};
struct SPB_OSPoint {
    int16_t v, h;
};
CPB_Rect PB_ConvertToOS(const SPB_OSRect& rect);
CPB_Point PB_ConvertToOS(const SPB_OSPoint& point);
/// Each edge cut to 16 bits.
SPB_OSRect PB_ConvertToOS(const CPB_Rect& rect);
SPB_OSPoint PB_ConvertToOS(const CPB_Point& point);

// Windows.
/// (0, 0, width, height) of the window's frame; all 0 without a window.
bool PB_WindowRect(void* window, unsigned char, CPB_Rect* rect);
/// Puts the frame at the rectangle.
bool PB_MoveWindow(void* window, CPB_Rect* rect);
bool PB_MoveWindow(void* window, CPB_Point* topLeft);
/// A frame of w x h whose top edge stays.
bool PB_ResizeWindow(void* window, unsigned w, unsigned h);
/// Resizes by the mouse while the primary button is held.
bool PB_ResizeWindow(void* window, CPB_Point*, CPB_Rect*);
/// Moves by the mouse until the button is released (then false), keeping the window below the desktop's bars.
bool PB_DragWindow(void* window, CPB_Point*, CPB_Rect*);
/// Centres the window on its parent, or on the main screen.
bool PB_CenterWindow(void* window, void* parent);
bool PB_SetMinWindowSize(void* window, unsigned w, unsigned h);
/// Frame and content share their edges: all four 0.
bool PB_GetNonClientPadding(void* window, int* left, int* top, int* right, int* bottom);
bool PB_InvalidateWindow(void* window);
bool PB_InvalidateWindow(void* window, CPB_Rect* rect);
bool PB_ValidateWindow(void* window, CPB_Rect* rect);
bool PB_ValidateWindow(void* window);
/// Calls the update procedure that the host stored in the desktop's globals.
bool PB_UpdateWindow(void* window);
bool PB_ShowWindow(void* window);
bool PB_SetSelectedWindow(void* window);
bool PB_HideWindow(void* window);
bool PB_MakeWindowTopMost(void* window);
bool PB_SetFocusWindow(void* window);
bool PB_EnableWindow(void* window);
void* PB_GetFocusWindow();
void* PB_GetSelectedWindow();
bool PB_IsWindowVisible(void* window);
/// Whether it is the key window.
bool PB_IsWindowEnabled(void* window);
bool PB_SetWindowTitle(void* window, char* utf8);
bool PB_GetWindowTitle(void* window, char* out, unsigned size);
bool PB_WindowCopyTitle(void* from, void* to);
bool PB_SetWindowContentColor(void* window, int r, int g, int b);
bool PB_GetParent(void* window, void** parent);
bool PB_MaximizeWindow(void* window);
bool PB_MinimizeWindow(void* window);
bool PB_RestoreWindow(void* window);
bool PB_MakeWindowNonTopMost(void* window);
bool PB_DisableWindow(void* window);
bool PB_SetWindowFont(void* window, void* font);
bool PB_WindowExists(void* window);
void* PB_WindowFromPoint(CPB_Point* point);
bool PB_GetMenuBarRect(CPB_Rect* rect);
bool PB_SetWindowIcon(void* window, void* icon);
void PB_HideMenuBarPartial();
void PB_ShowMenuBarPartial();

// Views: a view is the content of its window.
bool PB_ViewRect(void* view, CPB_Rect* rect);
bool PB_InvalidateView(void* view, CPB_Rect* rect);

// Screens.
/// Bits per pixel of the main screen: 32 without a host.
int PB_GetScreenDepth();
/// Bits per channel: 5 at depth 16, else 8. Returns the depth.
int PB_GetScreenDepthShift(int& r, int& g, int& b);
bool PB_GetScreenClientRect(CPB_Rect* rect);
bool PB_GetScreenWindowRect(CPB_Rect* rect);
/// The union of all screens without the desktop's bars.
bool PB_GetVirtualScreenRect(CPB_Rect* rect);
/// Moves rect into the screen that holds its centre, else into the main screen.
bool PB_ForceRectIntoNearestMonitor(CPB_Rect* rect, CPB_Point*);
bool PB_GetScreenPixel(int x, int y, int& r, int& g, int& b);

// The mouse. Buttons: 0 primary, 1 secondary.
bool PB_GetMouse(void* window, CPB_Point* point);
/// Waits for the next mouse event and reads where it happened.
bool PB_GetMouseNoPoll(void* window, CPB_Point* point);
bool PB_IsPollingMouse();
bool PB_GetMouseView(void* view, CPB_Point* point);
bool PB_GetMouseViewNoPoll(void* view, CPB_Point* point);
bool PB_SetMouse(void* window, CPB_Point* point);
int PB_MacCarbonSetMouse(CPB_Point* point);
/// The secondary button is also the primary with Control held; Shift makes the primary the secondary.
bool PB_MouseDown(unsigned button);
bool PB_MouseStillDown(unsigned button);
float PB_GetTabletPressure();

// The keyboard, by virtual key codes 0 to 127.
enum EPB_VirtualKey : int {
    kPB_KeyEscape = 53,
    kPB_KeyCommand = 55,
    kPB_KeyShift = 56,
    kPB_KeyCapsLock = 57,
    kPB_KeyOption = 58,
    kPB_KeyControl = 59,
    kPB_VirtualKeys = 128,
};
bool PB_KeyDown(int key);
bool PB_KeyStillDown(int key);
bool PB_QueueKeyDown(int key);
bool PB_CommandKeyDown();
bool PB_ShiftKeyDown();
bool PB_CapsLockToggled();
bool PB_AltKeyDown();
bool PB_ControlKeyDown();
bool PB_EscapeKeyDown();
bool PB_NumLockToggled();
bool PB_ScrollLockToggled();
int PB_KeyCharToVirtual(char c);
char PB_KeyVirtualToChar(int key);

// The event queue: the events the host's layer queued.
bool PB_AnyMessagesPending();
bool PB_MouseDownsPending(unsigned button);
bool PB_MouseUpsPending(unsigned button);
bool PB_KeyDownsPending();
bool PB_KeyUpsPending();
bool PB_PaintsPending();
void PB_FlushMouse();
void PB_FlushKeyboard();
void PB_FlushMouseAndKeyboard();

/// Records that the library only clears.
struct PB_EventParams {
    int kind = 0;
    CPB_Point where;
    int key = 0;
    unsigned modifiers = 0;
};
struct PB_PlatformParams {
    void* window = nullptr;
    void* event = nullptr;
};
struct PB_EventProcData {
    void* proc = nullptr;
    void* data = nullptr;
};
void Zero_PB_EventParams(PB_EventParams* params);
void Zero_PB_PlatformParams(PB_PlatformParams* params);
void Zero_PB_EventProcData(PB_EventProcData* data);
/// Clears the event record; no event is translated.
bool PB_TranslateOSEvent(PB_PlatformParams* platform, PB_EventParams* event);

// The cursor and the alert sound.
void PB_ShowCursor();
void PB_HideCursor();
void PB_UpdateCursor();
void PB_SetCursor(void* cursor);
void PB_Beep();

/// Copies the rectangle src of a bucket into its rectangle dst, scaled to fit.
bool PB_DCBlit(CPB_PixelBucket* context, CPB_Rect& dst, CPB_Rect& src);
bool PB_DCBlit(CPB_PixelBucket* context, const CPB_PixelBucket* source, CPB_Rect& dst, CPB_Rect& src);
bool PB_BucketBlit(CPB_PixelBucket* context, CPB_PixelBucket* bucket, CPB_Rect& dst, CPB_Rect& src);
