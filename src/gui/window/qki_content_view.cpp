/*
 * Receives the native window's events and passes them to one QK_Wnd. Most go through Deliver,
 * which drops them once the window has disconnected and otherwise opens an EventScope around the
 * call. Pointer details travel in a QK_Message beside the plain arguments. fPressedButtons and
 * fLeftActsAsRight carry state from a press to its release, so that a lost release can be made up
 * and a changed button stays changed. Deliver comes last in its callers, since this object may not
 * outlive it.
 */
#include "gui/window/qki_content_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/util/scope_guard.h"
#include "gui/window/event_scope.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_view.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/toolkit_hooks.h"
#include "gui/window/window_menu.h"

namespace {

// Wheel and pinch amounts no larger than this, in either direction, are ignored.
constexpr float kSmallestSpin = 0.000001f;

QK_Message PointerMessage(const PointerEvent& event) {
    QK_Message message;
    message.Set("where", event.where);
    message.Set("modifiers", static_cast<int>(event.modifiers));
    return message;
}

QK_Message PenMessage(const PointerEvent& event) {
    QK_Message message = PointerMessage(event);
    message.Set("pressure", std::clamp(event.pressure, 0.0f, 1.0f));
    message.Set("eraser", event.eraser);
    return message;
}

/// Signed; and 0 where that would read as a special key.
int FirstByte(const std::string& text) {
    // An empty text yields its terminating zero. A first byte of 0xC3 becomes -61, which CodesOf
    // does not accept as a typed key.
    const int byte = static_cast<signed char>(text.c_str()[0]);
    return IsSpecialKey(byte) ? KEY_NONE : byte;
}

struct KeyCodes {
    int key;
    int rawKey;
};

// Uses the typed character where it is plain ASCII, and the key's plain text otherwise. Unless
// IsSpecialKey claims one of the bytes, "A" over "a" gives {65, 97}, and a UTF-8 "é" over "e"
// gives {101, 101}.
KeyCodes CodesOf(const KeyEvent& event) {
    if (event.specialKey != KEY_NONE)
        return {event.specialKey, event.specialKey};
    const int typed = FirstByte(event.text);
    const int rawKey = FirstByte(event.plainText);
    return {typed > 0 ? typed : rawKey, rawKey};
}

/// Gives an event of `window` to the open menu that tracks its mouse, if there is one.
template <class Work>
bool GiveToTracker(QK_Wnd& window, QK_Point where, Work work) {
    QK_Wnd* tracker = window.fMouseTrackingWnd;
    if (!tracker)
        return false;
    // Both calls rewrite the point in place, by way of screen coordinates. It is a copy, so the
    // caller can still use the event's own position.
    window.WndToScreen(where);
    tracker->ScreenToWnd(where);
    const EventScope scope(tracker);
    work(*tracker, where);
    return true;
}

}  // namespace

/// This object goes with its window, so it may be gone when this returns.
template <class Work>
void QKi_ContentView::Deliver(Work work) {
    if (!fWnd)
        return;
    const EventScope scope(fWnd);
    work(*fWnd);
}

// The flag changes only at the next left press, so a Control-click is released as the right button
// even if Control was let go first.
unsigned QKi_ContentView::ReportedButton(unsigned button) const {
    return button == BUTTON_LEFT && fLeftActsAsRight ? unsigned{BUTTON_RIGHT} : button;
}

/// A modal dialog that opens on a press swallows the release, and the drag would never end.
void QKi_ContentView::MakeUpForLostReleases(const PointerEvent& event, unsigned stillHeld) {
    for (const unsigned button : {BUTTON_LEFT, BUTTON_RIGHT}) {
        if (!(fPressedButtons & button & ~stillHeld))
            continue;
        // Cleared before the call, so that an event arriving during OnMouseUp does not make up the
        // same release twice.
        fPressedButtons &= ~button;
        QK_Message message = PenMessage(event);
        fWnd->OnMouseUp(fWnd->MousePt(), ReportedButton(button), event.modifiers, &message);
    }
}

void QKi_ContentView::MouseDown(const PointerEvent& event) {
    if (event.button != BUTTON_LEFT && event.button != BUTTON_RIGHT)
        return;
    Deliver([&](QK_Wnd& window) {
        // The button now going down counts as not held: if it is still marked as pressed, its last
        // release was lost. This must come before fLeftActsAsRight changes, or that release would
        // be reported as the wrong button.
        MakeUpForLostReleases(event, event.heldButtons & ~event.button);
        if (event.button == BUTTON_LEFT)
            fLeftActsAsRight = event.modifiers & MODIFIER_CONTROL;
        if (QK_Wnd::EndModalsForPressIn(window) || window.IsModalLocked())
            return;
        const unsigned button = ReportedButton(event.button);
        QK_Message message = PenMessage(event);
        window.OnMouseDown(event.where, button, event.modifiers, &message);
        // When handling the press has set fMouseUpPending, the release follows at once and the
        // button is not recorded, so none is made up for it later.
        if (std::exchange(window.fMouseUpPending, false))
            window.OnMouseUp(event.where, button, event.modifiers, &message);
        else
            fPressedButtons |= event.button;
    });
}

void QKi_ContentView::MouseUp(const PointerEvent& event) {
    if (event.button != BUTTON_LEFT && event.button != BUTTON_RIGHT)
        return;
    Deliver([&](QK_Wnd& window) {
        fPressedButtons &= ~event.button;
        const unsigned button = ReportedButton(event.button);
        QK_Message message = PenMessage(event);
        const auto release = [&](QK_Wnd& receiver, QK_Point where) {
            receiver.OnMouseUp(where, button, event.modifiers, &message);
        };
        // Unlike a move, which goes to the tracker instead, a left release goes to the tracker and
        // then to the window as well.
        if (event.button == BUTTON_LEFT)
            GiveToTracker(window, event.where, release);
        release(window, event.where);
        if (gFocusedTextControl)
            gFocusedTextControl->RestoreNativeFocus();
    });
}

void QKi_ContentView::MouseMoved(const PointerEvent& event) {
    Deliver([&](QK_Wnd& window) {
        // Comes before the move, so that a drag whose release was lost ends first.
        MakeUpForLostReleases(event, event.heldButtons);
        if (gToolkitHooks.pointerMoved)
            gToolkitHooks.pointerMoved(event.where + window.PlatformWindow()->ContentOrigin());
        QK_Message message = PenMessage(event);
        const auto move = [&](QK_Wnd& receiver, QK_Point where) {
            receiver.OnMouseMove(where, event.modifiers, &message);
        };
        if (!GiveToTracker(window, event.where, move))
            move(window, event.where);
    });
}

// The vertical amount is also an argument of OnMouseWheel; the horizontal one is found only in the
// message.
void QKi_ContentView::Scrolled(const PointerEvent& event, float vertical, float horizontal) {
    if (std::abs(vertical) <= kSmallestSpin && std::abs(horizontal) <= kSmallestSpin)
        return;
    QK_Message message = PointerMessage(event);
    message.Set("wheelDistance", vertical);
    message.Set("wheelHorizontalDistance", horizontal);
    Deliver([&](QK_Wnd& window) { window.OnMouseWheel(vertical, event.where, event.modifiers, &message); });
}

void QKi_ContentView::Pinched(const PointerEvent& event, float magnification) {
    if (std::abs(magnification) <= kSmallestSpin)
        return;
    QK_Message message = PointerMessage(event);
    message.Set("magnification", magnification);
    Deliver(
        [&](QK_Wnd& window) { window.OnGestureMagnification(magnification, event.where, event.modifiers, &message); });
}

void QKi_ContentView::MouseEntered() {
    Deliver([](QK_Wnd& window) { window.OnMouseEnter(); });
}

void QKi_ContentView::MouseExited() {
    Deliver([](QK_Wnd& window) { window.OnMouseExit(); });
}

void QKi_ContentView::KeyDown(const KeyEvent& event) {
    Deliver([&](QK_Wnd& window) {
        if (gToolkitHooks.keyPressed)
            gToolkitHooks.keyPressed();
        // Menu shortcuts come first, then the application, then the window, and whichever takes
        // the key ends the search.
        if (WindowMenu* menu = WindowMenu::For(&window); menu && menu->FireShortcut(event))
            return;
        const KeyCodes codes = CodesOf(event);
        if (!QK_App::gApp || !QK_App::gApp->AppKeyDown(codes.key, event.modifiers))
            window.OnKeyDown(codes.key, event.modifiers, codes.rawKey);
    });
}

// Shortcuts are not looked up here, so the release of a shortcut's key still reaches the
// application or window.
void QKi_ContentView::KeyUp(const KeyEvent& event) {
    Deliver([&](QK_Wnd& window) {
        const KeyCodes codes = CodesOf(event);
        if (!QK_App::gApp || !QK_App::gApp->AppKeyUp(codes.key, event.modifiers))
            window.OnKeyUp(codes.key, event.modifiers, codes.rawKey);
    });
}

bool QKi_ContentView::AcceptsFiles(const std::vector<std::string>& paths) {
    const auto accepted = [this](const std::string& path) { return fWnd->AcceptFileDrag(path.c_str()); };
    // One refused file refuses the whole drag. The window is tested first because the lambda uses
    // it unchecked.
    return fWnd && !fWnd->IsModalLocked() && std::ranges::all_of(paths, accepted);
}

void QKi_ContentView::FilesDropped(const std::vector<std::string>& paths, QK_Point where) {
    QK_StringList list;
    for (const std::string& path : paths)
        list.Add(path.c_str());
    Deliver([&](QK_Wnd& window) { window.OnFileDrop(list, where, 0); });
}

void QKi_ContentView::Paint(NativeCanvas& canvas, const QK_Rect& area) {
    Deliver([&](QK_Wnd& window) {
        // Sets the canvas for this call only, which is what makes QK_Wnd::OKToDraw true during
        // Redraw.
        const ScopedValue painting(fCanvas, &canvas);
        window.Redraw(area);
    });
}

void QKi_ContentView::Resized() {
    Deliver([](QK_Wnd& window) {
        const QK_Rect bounds = window.Bounds();
        // The new bounds are recorded before OnResize runs, so a nested event compares with them
        // and not with the old ones.
        const QK_Rect old = std::exchange(window.fOldBounds, bounds);
        if (old != bounds)
            window.OnResize(old.Size(), bounds.Size());
        window.Invalidate();
    });
}

void QKi_ContentView::Moved() {
    Deliver([](QK_Wnd& window) {
        window.OnMove();
        window.UpdateTouchHitRects(false);
    });
}

void QKi_ContentView::GetSizeLimits(QK_Point& smallest, QK_Point& largest) {
    if (fWnd)
        fWnd->GetMinMaxSize(&smallest, &largest);
}

void QKi_ContentView::KeyStateChanged(bool isKey) {
    Deliver([isKey](QK_Wnd& window) {
        if (isKey)
            window.OnActivateWindow();
        else
            window.OnDeactivateWindow();
    });
}

// For a locked window, EndModalsForCloseOf only marks the run it ends; DoModal closes the owner
// after unlocking it.
void QKi_ContentView::CloseRequested() {
    // A window that waits for a dialog cannot close until that ends, and by then the user no longer expects it to. A
    // picture that any press puts away is put away, and the window closes after it.
    if (fWnd && !fWnd->IsModalLocked())
        fWnd->CloseWindow();
    else if (fWnd)
        QK_Wnd::EndModalsForCloseOf(*fWnd);
}
