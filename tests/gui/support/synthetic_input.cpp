/*
 * Feeds pointer and key events straight into a window's content view, so that their handlers run
 * before the call returns. The composite gestures are built from MoveMouse, PressMouse and
 * ReleaseMouse, which share the held buttons in gHeldButtons. Because a handler may close the
 * window, gestures that go on after a press watch it through a WeakPtr.
 */
#include "tests/gui/support/synthetic_input.h"

#include "gui/window/qk_view.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/qki_content_view.h"

namespace {

// Lasts from one call to the next and over different windows, so a PressMouse needs its
// ReleaseMouse, or later events still report the button as held.
unsigned gHeldButtons = 0;

PointerEvent EventAt(const Spot& spot, unsigned button, unsigned modifiers) {
    return {.where = spot.where,
            .button = button,
            .heldButtons = gHeldButtons,
            .modifiers = modifiers,
            .pressure = gHeldButtons != 0 ? 1.0f : 0.0f};
}

void PressAndRelease(Spot from, Spot to, unsigned button, unsigned modifiers) {
    const WeakPtr<QK_Wnd> window = from.window;
    PressMouse(from, button, modifiers);
    if (window && to.where != from.where)
        MoveMouse(to, modifiers);
    if (window)
        ReleaseMouse(to, button, modifiers);
    // ReleaseMouse is skipped when the press or the move closed the window, so the button is
    // cleared here too.
    gHeldButtons &= ~button;
}

}  // namespace

Spot::Spot(const QK_View* view, QK_Point where) : window(view->Window()), where(where) {
    // The parameter hides the member of the same name; this-> makes the conversion to window
    // coordinates change the member.
    view->ViewToWnd(this->where);
}

Spot::Spot(const QK_View* view) : Spot(view, {view->Width() / 2, view->Height() / 2}) {}

void MoveMouse(Spot spot, unsigned modifiers) {
    spot.window->ContentView().MouseMoved(EventAt(spot, BUTTON_ANY, modifiers));
}

void PressMouse(Spot spot, unsigned button, unsigned modifiers) {
    if (!spot.window->HasFocus())
        spot.window->SetFocus();
    // The button counts as held before the press is sent, and no longer before the release is
    // sent. A lone left click thus goes down with BUTTON_LEFT held and pressure 1, and up with
    // nothing held and pressure 0.
    gHeldButtons |= button;
    spot.window->ContentView().MouseDown(EventAt(spot, button, modifiers));
}

void ReleaseMouse(Spot spot, unsigned button, unsigned modifiers) {
    gHeldButtons &= ~button;
    spot.window->ContentView().MouseUp(EventAt(spot, button, modifiers));
}

void Click(Spot spot, unsigned button, unsigned modifiers) {
    Drag(spot, spot, button, modifiers);
}

void DoubleClick(Spot spot) {
    Click(spot);
    // Goes round Drag, whose BlockDoubleClick would keep this press from pairing with the click
    // before.
    PressAndRelease(spot, spot, BUTTON_LEFT, 0);
}

void Drag(Spot from, Spot to, unsigned button, unsigned modifiers) {
    from.window->BlockDoubleClick();
    MoveMouse(from, modifiers);
    PressAndRelease(from, to, button, modifiers);
}

void TurnWheel(Spot spot, float notches, unsigned modifiers) {
    spot.window->ContentView().Scrolled(EventAt(spot, BUTTON_ANY, modifiers), notches, 0);
}

void PressKey(QK_Wnd* window, int key, unsigned modifiers) {
    KeyEvent event;
    event.modifiers = modifiers;
    if (IsSpecialKey(key))
        event.specialKey = key;
    else
        event.text = event.plainText = static_cast<char>(key);
    // The key press may close the window, as Return may in a dialog; then no release is sent.
    const WeakPtr<QK_Wnd> alive = window;
    window->ContentView().KeyDown(event);
    if (alive)
        window->ContentView().KeyUp(event);
}

void TypeText(QK_Wnd* window, std::string_view asciiText) {
    // The window is not watched between characters, so one that closes it must be the last.
    for (const char character : asciiText)
        PressKey(window, character);
}
