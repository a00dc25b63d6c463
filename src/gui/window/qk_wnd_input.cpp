#include <cstdlib>
#include <utility>

#include "base/text/ascii.h"
#include "base/util/in_reverse.h"
#include "base/util/scope_guard.h"
#include "gui/window/event_scope.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_cursor.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/view_list.h"
#include "platform/clipboard.h"
#include "platform/native_window.h"

namespace {

constexpr float kDoubleClickSeconds = 0.5f;
constexpr int kDoubleClickDistance = 2;

std::vector<WeakPtr<QK_Layer>> Watched(const std::vector<QK_Layer*>& layers) {
    return {layers.begin(), layers.end()};
}

void MarkDoubleClick(QK_Message* message, bool isDouble) {
    if (message)
        message->Set("doubleclick", isDouble);
}

/// Select all, copy, paste and cut belong to the text being edited.
bool IsShortcut(int key, unsigned modifiers, unsigned shortcutModifiers) {
    const char letter = key > 0 ? ToAsciiLower(static_cast<char>(key)) : '\0';
    return (modifiers & shortcutModifiers) && letter != 'a' && letter != 'c' && letter != 'v' && letter != 'x';
}

/// Set while a key is with the window of the text being edited, which may pass it back to its owner.
bool gKeyIsRedirected = false;

}  // namespace

bool QK_Wnd::IsMouseDragging(unsigned button) const {
    return IsButtonHeld(fHeldButtons, button);
}

void QK_Wnd::NotePointer(QK_Point where, unsigned modifiers) {
    fMousePoint = where;
    fModifiers = modifiers;
}

bool QK_Wnd::RepeatsLastPress(QK_Point where) const {
    const QK_Point offset = where - fLastPressPoint;
    return fClickClock.IsRunning() && fClickClock.ElapsedTime() < kDoubleClickSeconds &&
           std::abs(offset.x) <= kDoubleClickDistance && std::abs(offset.y) <= kDoubleClickDistance;
}

QK_Layer* QK_Wnd::LayerAt(QK_Point where) const {
    for (QK_Layer* layer : InReverse(fLayers)) {
        if (layer->Frame().Contains(where))
            return layer;
    }
    return nullptr;
}

std::vector<WeakPtr<QK_Layer>> QK_Wnd::LayersDownTo(QK_Point where) const {
    std::vector<WeakPtr<QK_Layer>> layers;
    for (QK_Layer* layer : InReverse(fLayers)) {
        layers.emplace_back(layer);
        if (layer->Frame().Contains(where))
            break;
    }
    return layers;
}

void QK_Wnd::OnMouseDown(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    const EventScope scope(this);
    const ScopedValue inMouseDown(fInMouseDown, true);
    ClickBesideOwnersPopups();

    fLastPressWasDouble = RepeatsLastPress(where);
    MarkDoubleClick(message, fLastPressWasDouble);
    fClickClock.Start();
    fLastPressPoint = where;
    NotePointer(where, modifiers);
    fDragMessage = nullptr;
    fMouseDownLayer = {};

    if (where.x >= 0 && where.y >= 0)
        PressBesideFloatingLayers(where, button, modifiers, message);
    PressLayers(where, button, modifiers, message);
    fHeldButtons |= button;
}

void QK_Wnd::ClickBesideOwnersPopups() {
    constexpr QK_Point kNowhere(-100, -100);
    QK_Wnd* owner = fOwner;
    if (!owner || owner->IsFreeFloater())
        return;
    const EventScope scope(owner);
    QK_Message empty;
    owner->OnMouseDown(kNowhere, BUTTON_LEFT, 0, &empty);
    owner->OnMouseUp(kNowhere, BUTTON_LEFT, 0, &empty);
}

void QK_Wnd::PressBesideFloatingLayers(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    const auto layers = Watched(fFloatingLayers);
    for (const auto& layer : InReverse(layers)) {
        if (!layer || layer->FreeFloatingWnd() != this)
            continue;
        QK_Point inPanel = where;
        WndToScreen(inPanel);
        layer->Window()->ScreenToWnd(inPanel);
        layer->OnMouseDownOutside(inPanel, button, modifiers, message);
    }
}

void QK_Wnd::PressLayers(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    QK_Layer* top = TopLayer();
    if (!top)
        return;
    if (fTopLayerAtLastPress != top && ContainsLayer(fTopLayerAtLastPress)) {
        fLastPressWasDouble = false;
        MarkDoubleClick(message, false);
    }
    fTopLayerAtLastPress = top;

    if (!top->Frame().Contains(where))
        top->OnMouseDownOutside(where - top->Location(), button, modifiers, message);
    // A menu that has just closed may have repeated the press already.
    if (fMouseDownLayer)
        return;
    fMouseDownLayer = LayerAt(where);
    if (QK_Layer* layer = fMouseDownLayer)
        layer->OnMouseDown(where - layer->Location(), button, modifiers, message);
}

void QK_Wnd::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    const EventScope scope(this);
    NotePointer(where, modifiers);
    fHeldButtons &= ~button;
    QK_Layer* receiver = fMouseDownLayer ? fMouseDownLayer.Get() : TopLayer();
    if (!receiver)
        return;
    MarkDoubleClick(message, fLastPressWasDouble && RepeatsLastPress(where));
    receiver->OnMouseUp(where - receiver->Location(), button, modifiers, message);
    fMouseDownLayer = {};

    QK_Message* dragged = std::exchange(fDragMessage, nullptr);
    if (QK_Layer* top = TopLayer(); dragged && top && top->Frame().Contains(where))
        top->OnMessageDrop(dragged, where - top->Location(), modifiers);
}

void QK_Wnd::OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) {
    const EventScope scope(this);
    NotePointer(where, modifiers);
    fCursor = nullptr;
    const WeakPtr<QK_Layer> captor = fMouseDownLayer;
    if (captor)
        captor->OnMouseMove(where - captor->Location(), modifiers, message);
    for (const auto& layer : LayersDownTo(where)) {
        if (layer && layer != captor.Get())
            layer->OnMouseMove(where - layer->Location(), modifiers, message);
    }

    if (fMouseDownLayer && fMouseDownLayer->MouseDownView())
        fCursor = fMouseDownLayer->MouseDownView()->Cursor();
    ShowCursor();
}

void QK_Wnd::RouteSpin(LayerSpin hook, float amount, QK_Point where, unsigned modifiers, QK_Message* message) {
    const EventScope scope(this);
    NotePointer(where, modifiers);
    fCursor = nullptr;
    for (const auto& layer : LayersDownTo(where)) {
        if (layer)
            (layer.Get()->*hook)(amount, where - layer->Location(), modifiers, message);
    }
}

void QK_Wnd::OnMouseWheel(float distance, QK_Point where, unsigned modifiers, QK_Message* message) {
    RouteSpin(&QK_Layer::OnMouseWheel, distance, where, modifiers, message);
}

void QK_Wnd::OnGestureMagnification(float magnification, QK_Point where, unsigned modifiers, QK_Message* message) {
    RouteSpin(&QK_Layer::OnGestureMagnification, magnification, where, modifiers, message);
}

void QK_Wnd::OnMouseExit() {
    const EventScope scope(this);
    fMouseInside = false;
    for (const auto* layers : {&fFloatingLayers, &fLayers}) {
        for (const auto& layer : Watched(*layers)) {
            if (layer)
                layer->OnMouseExitedWnd();
        }
    }
}

void QK_Wnd::OnFileDrop(QK_StringList& paths, QK_Point where, unsigned modifiers) {
    fModifiers = modifiers;
    if (QK_Layer* layer = LayerAt(where))
        layer->OnFileDrop(paths, where - layer->Location(), modifiers);
}

void QK_Wnd::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    RouteKey(true, key, modifiers, rawKey);
}

void QK_Wnd::OnKeyUp(int key, unsigned modifiers, int rawKey) {
    RouteKey(false, key, modifiers, rawKey);
}

void QK_Wnd::RouteKey(bool down, int key, unsigned modifiers, int rawKey) {
    const EventScope scope(this);
    const auto passTo = [&](QK_Wnd* window) {
        const EventScope otherScope(window);
        (window->*(down ? &QK_Wnd::OnKeyDown : &QK_Wnd::OnKeyUp))(key, modifiers, rawKey);
    };
    const bool isShortcut = IsShortcut(key, modifiers, down ? MODIFIER_COMMAND : MODIFIER_COMMAND | MODIFIER_OPTION);
    QK_Wnd* editing = gFocusedTextControl ? gFocusedTextControl->Window() : nullptr;
    if (editing && editing != this && !isShortcut && !gKeyIsRedirected && !editing->IsModalLocked()) {
        const ScopedValue redirected(gKeyIsRedirected, true);
        passTo(editing);
        return;
    }

    fModifiers = modifiers;
    const WeakPtr<QK_Layer> top = TopLayer();
    if (!top)
        return;
    // A field may give up the focus over the very key that it takes.
    const bool hadFocus = top->FocusView() != nullptr;
    (top.Get()->*(down ? &QK_Layer::OnKeyDown : &QK_Layer::OnKeyUp))(key, modifiers, rawKey);

    if ((fKind != WND_PANEL && fKind != WND_PANEL_NO_CLOSE) || !fOwner || !ContainsLayer(top))
        return;
    const bool tookKey = !isShortcut && (hadFocus || TopLayer()->FocusView());
    if (!tookKey && (fForwardReturnEscape || (key != KEY_RETURN && key != KEY_ESCAPE)))
        passTo(fOwner);
}

void QK_Wnd::SetCursor(QK_Cursor* cursor) {
    fCursor = cursor;
    ShowCursor();
}

void QK_Wnd::ShowCursor() {
    if (!QK_App::gDisableCursors)
        fNative->SetCursor(fCursor ? fCursor->PlatformCursor() : nullptr);
}

void QK_Wnd::CopyToOS(const char* text) {
    Clipboard::SetText(text ? text : "");
}

void QK_Wnd::CopyToOS(const QK_PlatformImage* image) {
    if (image && image->IsValid())
        Clipboard::SetImage(*image->Image(), image->HasAlpha());
}

const char* QK_Wnd::PasteFromOS() {
    fPasteText = QK_String(Clipboard::Text());
    return fPasteText;
}
