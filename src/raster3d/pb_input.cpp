/*
 * Answers questions about the mouse, the keyboard, the cursor and pending events by asking the
 * installed host, with a fixed answer when there is none. Mouse positions arrive in screen
 * coordinates and are converted only when a window is given. Dragging and resizing are loops that
 * stay inside the call until the button counts as up, paced by waiting for host events. Two things
 * are kept between calls: a flag for a running mouse wait, and the cursor's hidden mark in the
 * desktop globals.
 */
#include <algorithm>

#include "raster3d/pb_globals_os.h"
#include "raster3d/pb_host.h"
#include "raster3d/pb_window.h"

namespace {

constexpr unsigned kPrimary = 1, kSecondary = 2;
/// What window dragging waits for: the left button going up or dragged.
constexpr uint32_t kDragEvents = (1u << SPB_HostEvent::kLeftUp) | (1u << SPB_HostEvent::kLeftDragged);

// True only during the wait in PB_GetMouseNoPoll. That wait can run the desktop's events, and code
// called from them can learn of it through PB_IsPollingMouse.
bool gInGetMouseNoPoll = false;

unsigned Buttons() {
    IPB_Host* host = PB_GetHost();
    return host ? host->MouseButtons() : 0;
}

bool Pending(uint32_t mask) {
    IPB_Host* host = PB_GetHost();
    return host && host->EventPending(mask);
}

void Discard(uint32_t mask) {
    if (IPB_Host* host = PB_GetHost())
        host->DiscardEvents(mask);
}

}  // namespace

// Without a host the answer is false, but the point is still written, starting from a zero screen
// position.
bool PB_GetMouse(void* window, CPB_Point* point) {
    IPB_Host* host = PB_GetHost();
    if (!point)
        return false;
    *point = host ? host->MouseOnScreen() : CPB_Point{};
    if (window)
        PB_ScreenToWindow(window, point);
    return host != nullptr;
}

bool PB_GetMouseNoPoll(void* window, CPB_Point* point) {
    IPB_Host* host = PB_GetHost();
    if (!point)
        return false;
    SPB_HostEvent event;
    gInGetMouseNoPoll = true;
    // Waits for a mouse event or for the buttons to be up, which keeps a loop around this function
    // from spinning while the mouse rests.
    const bool taken = host && host->TakeEvent(kPB_MouseEvents, true, &event);
    gInGetMouseNoPoll = false;
    // Without a window the event only ends the wait: the present mouse position is returned, not
    // the one in the event.
    if (!taken || !window)
        return PB_GetMouse(window, point);
    *point = event.where;
    PB_ScreenToWindow(window, point);
    return true;
}

bool PB_IsPollingMouse() {
    return gInGetMouseNoPoll;
}

bool PB_GetMouseView(void* view, CPB_Point* point) {
    return view && PB_GetMouse(view, point);
}

bool PB_GetMouseViewNoPoll(void* view, CPB_Point* point) {
    return view && PB_GetMouseNoPoll(view, point);
}

bool PB_SetMouse(void* window, CPB_Point* point) {
    if (!point)
        return false;
    CPB_Point onScreen = *point;
    if (window)
        PB_WindowToScreen(window, &onScreen);
    PB_MacCarbonSetMouse(&onScreen);
    return true;
}

int PB_MacCarbonSetMouse(CPB_Point* point) {
    if (IPB_Host* host = PB_GetHost(); host && point)
        host->WarpMouse(*point);
    return 0;
}

bool PB_MouseDown(unsigned button) {
    const unsigned held = Buttons();
    // Control with the primary button counts as the secondary one: held = 1 with Control alone
    // gives false for button 0 and true for button 1. Pressing Control alone therefore also ends
    // the loop in PB_ResizeWindow.
    const bool control = PB_ControlKeyDown();
    switch (button) {
        case 0:
            if (PB_ShiftKeyDown())
                return PB_MouseDown(1);
            return (held & kPrimary) && !control;
        case 1: return (held & kSecondary) || ((held & kPrimary) && control);
        default: return false;
    }
}

bool PB_MouseStillDown(unsigned button) {
    const unsigned held = Buttons();
    switch (button) {
        case 0: return held & kPrimary;
        case 1: return held != 0 && PB_ControlKeyDown() && PB_CommandKeyDown() && PB_AltKeyDown();
        default: return false;
    }
}

float PB_GetTabletPressure() {
    IPB_Host* host = PB_GetHost();
    return host ? host->Pressure() : 1.0f;
}

// False is only for a null window; with no host or no button held there is nothing to follow and
// the answer is true at once.
bool PB_ResizeWindow(void* window, CPB_Point*, CPB_Rect*) {
    IPB_Host* host = window ? PB_GetHost() : nullptr;
    if (!window)
        return false;
    if (!host || !PB_MouseDown(0))
        return true;
    const CPB_Rect frame = host->WindowFrame(window);
    // The smallest frame is the smallest content with the decoration round it.
    const CPB_Point content = host->ContentSize(window), minimum = host->ContentMinimum(window);
    // A frame 300 wide around content 290 wide has 10 of decoration, so a content minimum of 100
    // gives a least frame width of 110.
    const int64_t leastW = int64_t{minimum.x} + frame.Width() - content.x;
    const int64_t leastH = int64_t{minimum.y} + frame.Height() - content.y;
    CPB_Point start;
    PB_GetMouse(nullptr, &start);
    while (PB_MouseDown(0)) {
        CPB_Point now;
        PB_GetMouseNoPoll(nullptr, &now);
        // Measured from the starting frame and mouse, not from the last size, so limited steps do
        // not add up. With a frame of 300, a start at 500 and a least width of 110, the mouse at
        // 450 gives 250 and at 200 gives 110.
        const int64_t w = std::max({int64_t{frame.Width()} + now.x - start.x, leastW, int64_t{0}});
        const int64_t h = std::max({int64_t{frame.Height()} + now.y - start.y, leastH, int64_t{0}});
        PB_ResizeWindow(window, static_cast<unsigned>(std::min<int64_t>(w, INT32_MAX)),
                        static_cast<unsigned>(std::min<int64_t>(h, INT32_MAX)));
    }
    return true;
}

// The answer is false in each case, also after a completed drag.
bool PB_DragWindow(void* window, CPB_Point*, CPB_Rect*) {
    IPB_Host* host = window ? PB_GetHost() : nullptr;
    if (!host)
        return false;
    CPB_Point start;
    PB_GetMouse(nullptr, &start);
    const CPB_Rect from = host->WindowFrame(window);
    // Empty when there are no screens, which switches off the limit on y below.
    const CPB_Rect usable = host->ScreenCount() > 0 ? host->ScreenUsableFrame(0) : CPB_Rect{};
    for (;;) {
        SPB_HostEvent event;
        // Without an event to come, the button is up.
        if (!host->TakeEvent(kDragEvents, true, &event) || event.kind == SPB_HostEvent::kLeftUp)
            return false;
        // Keeps the grabbed spot under the mouse: a frame at left 100, grabbed at 130, goes to 150
        // when the mouse is at 180.
        CPB_Point to{from.left + event.where.x - start.x, from.top + event.where.y - start.y};
        // The title bar stays below the desktop's bars.
        if (usable.bottom > usable.top)
            to.y = std::max(to.y, usable.top);
        host->MoveWindow(window, to);
    }
}

bool PB_KeyDown(int key) {
    IPB_Host* host = PB_GetHost();
    // Codes outside 0 to kPB_VirtualKeys - 1 count as up and do not reach the host.
    return host && key >= 0 && key < kPB_VirtualKeys && host->KeyDown(key);
}

bool PB_KeyStillDown(int key) {
    return PB_KeyDown(key);
}

bool PB_QueueKeyDown(int key) {
    return PB_KeyDown(key);
}

bool PB_CommandKeyDown() {
    return PB_KeyDown(kPB_KeyCommand);
}

bool PB_ShiftKeyDown() {
    return PB_KeyDown(kPB_KeyShift);
}

bool PB_CapsLockToggled() {
    return PB_KeyDown(kPB_KeyCapsLock);
}

bool PB_AltKeyDown() {
    return PB_KeyDown(kPB_KeyOption);
}

bool PB_ControlKeyDown() {
    return PB_KeyDown(kPB_KeyControl);
}

bool PB_EscapeKeyDown() {
    return PB_KeyDown(kPB_KeyEscape);
}

bool PB_NumLockToggled() {
    return false;
}

bool PB_ScrollLockToggled() {
    return false;
}

int PB_KeyCharToVirtual(char c) {
    return c;
}

char PB_KeyVirtualToChar(int key) {
    return static_cast<char>(key & 0xFF);
}

bool PB_AnyMessagesPending() {
    return Pending(kPB_AnyEvents);
}

bool PB_MouseDownsPending(unsigned) {
    return Pending(kPB_MouseDownEvents);
}

bool PB_MouseUpsPending(unsigned) {
    return Pending(kPB_MouseUpEvents);
}

bool PB_KeyDownsPending() {
    return Pending(kPB_KeyDownEvents);
}

bool PB_KeyUpsPending() {
    return Pending(kPB_KeyUpEvents);
}

bool PB_PaintsPending() {
    return false;
}

void PB_FlushMouse() {
    Discard(kPB_MouseEvents);
}

void PB_FlushKeyboard() {
    Discard(kPB_KeyboardEvents);
}

void PB_FlushMouseAndKeyboard() {
    PB_FlushMouse();
    PB_FlushKeyboard();
}

void Zero_PB_EventParams(PB_EventParams* params) {
    if (params)
        *params = {};
}

void Zero_PB_PlatformParams(PB_PlatformParams* params) {
    if (params)
        *params = {};
}

void Zero_PB_EventProcData(PB_EventProcData* data) {
    if (data)
        *data = {};
}

bool PB_TranslateOSEvent(PB_PlatformParams* platform, PB_EventParams* event) {
    if (platform && event)
        Zero_PB_EventParams(event);
    return false;
}

void PB_ShowCursor() {
    CPB_GlobalsOSData* os = CPB_GlobalsOS::Get_();
    if (os) {
        if (os->mCursorHidden == 0)
            return;  // calls do not nest
        os->mCursorHidden = 0;
    }
    if (IPB_Host* host = PB_GetHost())
        host->ShowCursor(true);
}

void PB_HideCursor() {
    CPB_GlobalsOSData* os = CPB_GlobalsOS::Get_();
    if (os) {
        if (os->mCursorHidden != 0)
            return;
        // Marked before the host is asked, so the state is kept even while no host is installed.
        os->mCursorHidden = -1;
    }
    if (IPB_Host* host = PB_GetHost())
        host->ShowCursor(false);
}

// Warps the mouse to where it already is; without a host nothing happens.
void PB_UpdateCursor() {
    CPB_Point mouse;
    if (PB_GetMouse(nullptr, &mouse))
        PB_MacCarbonSetMouse(&mouse);
}

void PB_SetCursor(void* cursor) {
    if (IPB_Host* host = PB_GetHost(); host && cursor)
        host->SetCursor(cursor);
}

void PB_Beep() {
    if (IPB_Host* host = PB_GetHost())
        host->Beep();
}
