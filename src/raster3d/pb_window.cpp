/*
 * Converts coordinates between window and screen space and forwards window operations to the host
 * object. Handles are opaque pointers that go to the host unchanged, and a null handle is stopped
 * before it gets there. Point conversions add or subtract the host's content origin, and the
 * rectangle versions run both corners through them. Moving, centring and resizing work in frame
 * sizes, which are reduced to content sizes just before the host is called. Some functions return
 * true for a non-null window even when no host is present, so their result does not prove that
 * anything happened.
 */
#include "raster3d/pb_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "raster3d/pb_bucket.h"
#include "raster3d/pb_globals_os.h"
#include "raster3d/pb_host.h"

namespace {

/// The host, but only for a window.
IPB_Host* For(void* window) {
    // A null result means either no window or no host, so one test in the caller covers both.
    return window ? PB_GetHost() : nullptr;
}

CPB_Point Offset(CPB_Point p, CPB_Point by, int sign) {
    return {p.x + sign * by.x, p.y + sign * by.y};
}

/// Converts both corners with `convert` and stores the rectangle they span.
template <class Convert>
void ConvertRect(void* window, CPB_Rect* rect, Convert convert) {
    if (!window || !rect)
        return;
    // The corners are converted as copies, so the caller's rectangle is written only once, at the
    // end.
    CPB_Point a{rect->left, rect->top}, b{rect->right, rect->bottom};
    convert(window, &a);
    convert(window, &b);
    PB_RectFromPoints(rect, &a, &b);
}

// The result tells only whether a window was given; without a host the action is skipped and the
// result is still true.
bool WithWindow(void* window, void (IPB_Host::*act)(void*)) {
    IPB_Host* host = For(window);
    if (host)
        (host->*act)(window);
    return window != nullptr;
}

}  // namespace

// With the content origin at (100, 50), the window point (10, 20) becomes (110, 70). Without a
// host the point stays as it was.
void PB_WindowToScreen(void* window, CPB_Point* point) {
    if (IPB_Host* host = For(window); host && point)
        *point = Offset(*point, host->ContentOrigin(window), 1);
}

void PB_ScreenToWindow(void* window, CPB_Point* point) {
    if (IPB_Host* host = For(window); host && point)
        *point = Offset(*point, host->ContentOrigin(window), -1);
}

// A view handle is treated exactly like a window handle, so the host must accept it in
// ContentOrigin.
void PB_ViewToScreen(void* view, CPB_Point* point) {
    PB_WindowToScreen(view, point);
}

void PB_ClientToScreen(void* window, CPB_Point* point) {
    PB_WindowToScreen(window, point);
}

void PB_ScreenToClient(void* window, CPB_Point* point) {
    PB_ScreenToWindow(window, point);
}

// Going to the screen and back adds and subtracts the same origin, so the point comes out
// unchanged as long as the origin does not move between the two calls.
void PB_WindowToClient(void* window, CPB_Point* point) {
    PB_WindowToScreen(window, point);
    PB_ScreenToWindow(window, point);
}

void PB_ClientToWindow(void* window, CPB_Point* point) {
    PB_WindowToClient(window, point);
}

void PB_WindowToScreen(void* window, CPB_Rect* rect) {
    // The lambda is needed to pick the point overload; the bare name of an overloaded function
    // could not deduce Convert.
    ConvertRect(window, rect, [](void* w, CPB_Point* p) { PB_WindowToScreen(w, p); });
}

void PB_ScreenToWindow(void* window, CPB_Rect* rect) {
    ConvertRect(window, rect, [](void* w, CPB_Point* p) { PB_ScreenToWindow(w, p); });
}

void PB_ClientToScreen(void* window, CPB_Rect* rect) {
    PB_WindowToScreen(window, rect);
}

void PB_ScreenToClient(void* window, CPB_Rect* rect) {
    PB_ScreenToWindow(window, rect);
}

void PB_WindowToClient(void* window, CPB_Rect* rect) {
    ConvertRect(window, rect, [](void* w, CPB_Point* p) { PB_WindowToClient(w, p); });
}

void PB_ClientToWindow(void* window, CPB_Rect* rect) {
    PB_WindowToClient(window, rect);
}

CPB_Rect PB_ConvertToOS(const SPB_OSRect& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

CPB_Point PB_ConvertToOS(const SPB_OSPoint& point) {
    return {point.h, point.v};
}

SPB_OSRect PB_ConvertToOS(const CPB_Rect& rect) {
    // The system rectangle takes top before left, and the point below takes vertical before
    // horizontal. The casts keep 16 bits, so only coordinates from -32768 to 32767 survive the
    // conversion.
    return {static_cast<int16_t>(rect.top), static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.bottom),
            static_cast<int16_t>(rect.right)};
}

SPB_OSPoint PB_ConvertToOS(const CPB_Point& point) {
    return {static_cast<int16_t>(point.y), static_cast<int16_t>(point.x)};
}

// The rectangle is relative to the window itself: a frame from (200, 100) to (840, 600) gives {0,
// 0, 640, 500}. A null window yields an empty rectangle and still true.
bool PB_WindowRect(void* window, unsigned char, CPB_Rect* rect) {
    if (!rect)
        return false;
    *rect = {};
    if (IPB_Host* host = For(window)) {
        const CPB_Rect frame = host->WindowFrame(window);
        *rect = {0, 0, frame.Width(), frame.Height()};
    }
    return true;
}

bool PB_MoveWindow(void* window, CPB_Rect* rect) {
    IPB_Host* host = For(window);
    if (!host || !rect)
        return false;
    // The frame's size, less what the decoration takes, is the content's.
    const CPB_Rect frame = host->WindowFrame(window);
    // Both sizes are read before anything changes, and their difference is the decoration. With a
    // frame 500 high and content 478 high, a request for 600 sets the content to 578; a request
    // smaller than the decoration gives 0.
    const CPB_Point content = host->ContentSize(window);
    host->MoveWindow(window, {rect->left, rect->top});
    host->ResizeContent(window, {std::max(rect->Width() - (frame.Width() - content.x), 0),
                                 std::max(rect->Height() - (frame.Height() - content.y), 0)});
    return true;
}

bool PB_MoveWindow(void* window, CPB_Point* topLeft) {
    IPB_Host* host = For(window);
    if (!host || !topLeft)
        return false;
    const CPB_Rect frame = host->WindowFrame(window);
    // The current frame size is put back into the rectangle, so the other overload works out the
    // present content size and only the position changes.
    CPB_Rect moved{topLeft->x, topLeft->y, topLeft->x + frame.Width(), topLeft->y + frame.Height()};
    return PB_MoveWindow(window, &moved);
}

bool PB_ResizeWindow(void* window, unsigned w, unsigned h) {
    IPB_Host* host = For(window);
    if (!host)
        return false;
    const CPB_Rect frame = host->WindowFrame(window);
    const CPB_Point content = host->ContentSize(window);
    // The subtraction is done in 64 bits because w and h may exceed INT32_MAX and the result may
    // be negative: a height of 10 less 22 of decoration is -12, which is clamped to 0.
    const int64_t width = int64_t{w} - (frame.Width() - content.x), height = int64_t{h} - (frame.Height() - content.y);
    host->ResizeContent(window, {static_cast<int32_t>(std::clamp<int64_t>(width, 0, INT32_MAX)),
                                 static_cast<int32_t>(std::clamp<int64_t>(height, 0, INT32_MAX))});
    return true;
}

bool PB_CenterWindow(void* window, void* parent) {
    IPB_Host* host = For(window);
    if (!host)
        return false;
    const CPB_Rect frame = host->WindowFrame(window);
    const int32_t w = frame.Width(), h = frame.Height();
    // Without a parent the window is centred on the screen's client rectangle, and the call fails
    // if that cannot be had.
    CPB_Rect around;
    if (parent)
        around = host->WindowFrame(parent);
    else if (!PB_GetScreenClientRect(&around))
        return false;
    // For an area 1024 wide starting at 0 and a window 640 wide, left is 0 + 512 - 320 = 192. A
    // window larger than the area gets a left or top before the area's own.
    const int32_t left = around.left + around.Width() / 2 - w / 2, top = around.top + around.Height() / 2 - h / 2;
    CPB_Rect centred{left, top, left + w, top + h};
    return PB_MoveWindow(window, &centred);
}

bool PB_SetMinWindowSize(void* window, unsigned w, unsigned h) {
    // Sizes above INT32_MAX are capped first, since the cast would otherwise make them negative.
    // The minimum applies to the content, not the frame.
    if (IPB_Host* host = For(window))
        host->SetContentMinimum(window, {static_cast<int32_t>(std::min<unsigned>(w, INT32_MAX)),
                                         static_cast<int32_t>(std::min<unsigned>(h, INT32_MAX))});
    return window != nullptr;
}

bool PB_GetNonClientPadding(void* window, int* left, int* top, int* right, int* bottom) {
    // All four outputs are required; if one is null, none of them is written.
    if (!window || !left || !top || !right || !bottom)
        return false;
    *left = *top = *right = *bottom = 0;
    return true;
}

bool PB_InvalidateWindow(void* window) {
    return PB_InvalidateWindow(window, nullptr);
}

// The rectangle is ignored and the whole content is invalidated; PB_InvalidateView is the one that
// passes its rectangle on.
bool PB_InvalidateWindow(void* window, CPB_Rect*) {
    IPB_Host* host = For(window);
    if (host) {
        const CPB_Point size = host->ContentSize(window);
        host->Invalidate(window, {0, 0, size.x, size.y});
    }
    return window != nullptr;
}

bool PB_ValidateWindow(void*, CPB_Rect*) {
    return false;
}

bool PB_ValidateWindow(void* window) {
    CPB_Rect rect;
    PB_WindowRect(window, 0, &rect);
    return PB_ValidateWindow(window, &rect);
}

bool PB_UpdateWindow(void* window) {
    const CPB_GlobalsOSData* os = CPB_GlobalsOS::Get_();
    // The result is the callback's own, or false when the globals or the callback are absent.
    return os && os->mUpdateWindowProc && os->mUpdateWindowProc(window, os->mUpdateWindowArg);
}

bool PB_ShowWindow(void* window) {
    if (IPB_Host* host = For(window))
        host->ShowWindow(window, true);
    return window != nullptr;
}

bool PB_SetSelectedWindow(void* window) {
    return PB_ShowWindow(window);
}

bool PB_HideWindow(void* window) {
    return WithWindow(window, &IPB_Host::HideWindow);
}

bool PB_MakeWindowTopMost(void* window) {
    return WithWindow(window, &IPB_Host::RaiseWindow);
}

bool PB_SetFocusWindow(void* window) {
    return WithWindow(window, &IPB_Host::MakeKey);
}

// Enabled means focused here: this call gives the window the focus, and PB_IsWindowEnabled tests
// for it.
bool PB_EnableWindow(void* window) {
    return PB_SetFocusWindow(window);
}

void* PB_GetFocusWindow() {
    IPB_Host* host = PB_GetHost();
    return host ? host->KeyWindow() : nullptr;
}

void* PB_GetSelectedWindow() {
    return PB_GetFocusWindow();
}

bool PB_IsWindowVisible(void* window) {
    IPB_Host* host = For(window);
    return host && host->IsWindowVisible(window);
}

bool PB_IsWindowEnabled(void* window) {
    // The null test matters because the focus window is null when there is no host, and a null
    // argument would then match it.
    return window && PB_GetFocusWindow() == window;
}

bool PB_SetWindowTitle(void* window, char* utf8) {
    IPB_Host* host = For(window);
    // A missing host is not a failure: the title is dropped and the result is true.
    if (!window || !utf8)
        return false;
    if (host)
        host->SetWindowTitle(window, utf8);
    return true;
}

bool PB_GetWindowTitle(void* window, char* out, unsigned size) {
    IPB_Host* host = For(window);
    if (!host || !out || size == 0)
        return false;
    const std::string title = host->WindowTitle(window);
    // At most size - 1 bytes, and never part of a character: a cut backs off over continuation bytes.
    size_t n = std::min<size_t>(title.size(), size - 1);
    // The byte tested is the first one left out. For "a" followed by a two-byte character and size
    // 3, n starts at 2 on the continuation byte and backs off to 1, leaving just "a". An uncut
    // title skips this.
    if (n < title.size())
        while (n > 0 && (static_cast<unsigned char>(title[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(out, title.data(), n);
    out[n] = 0;
    return true;
}

bool PB_WindowCopyTitle(void* from, void* to) {
    char title[256];
    // With 255 passed as the size, at most 254 bytes and a terminator are copied, so a longer
    // title arrives shortened.
    return PB_GetWindowTitle(from, title, 255) && PB_SetWindowTitle(to, title);
}

bool PB_SetWindowContentColor(void* window, int, int, int) {
    return window != nullptr;  // our windows paint their own background
}

// Every window is reported as having no parent: the call succeeds and stores null.
bool PB_GetParent(void* window, void** parent) {
    if (!window || !parent)
        return false;
    *parent = nullptr;
    return true;
}

// Nothing is maximized; this and the next two calls only report whether a window was given.
bool PB_MaximizeWindow(void* window) {
    return window != nullptr;
}

bool PB_MinimizeWindow(void* window) {
    return window != nullptr;
}

bool PB_RestoreWindow(void* window) {
    return window != nullptr;
}

// From here to PB_ShowMenuBarPartial the arguments are ignored and the answers fixed;
// PB_GetMenuBarRect leaves its rectangle unwritten.
bool PB_MakeWindowNonTopMost(void*) {
    return false;
}

bool PB_DisableWindow(void*) {
    return false;
}

bool PB_SetWindowFont(void*, void*) {
    return false;
}

bool PB_WindowExists(void*) {
    return false;
}

void* PB_WindowFromPoint(CPB_Point*) {
    return nullptr;
}

bool PB_GetMenuBarRect(CPB_Rect*) {
    return false;
}

bool PB_SetWindowIcon(void*, void*) {
    return true;
}

void PB_HideMenuBarPartial() {}
void PB_ShowMenuBarPartial() {}

// Unlike PB_WindowRect, this measures the content rather than the frame, and without a host it
// fails and leaves the rectangle alone.
bool PB_ViewRect(void* view, CPB_Rect* rect) {
    IPB_Host* host = For(view);
    if (!host || !rect)
        return false;
    const CPB_Point size = host->ContentSize(view);
    *rect = {0, 0, size.x, size.y};
    return true;
}

bool PB_InvalidateView(void* view, CPB_Rect* rect) {
    IPB_Host* host = For(view);
    if (!host || !rect)
        return false;
    host->Invalidate(view, *rect);
    return true;
}
