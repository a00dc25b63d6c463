#include "gui/window/qk_wnd.h"

#include <algorithm>
#include <utility>

#include "base/message/qk_notification_center.h"
#include "base/thread/main_thread.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/event_scope.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layer.h"
#include "gui/window/qki_content_view.h"
#include "platform/desktop.h"

namespace {

std::vector<QK_Wnd*> gWindows;

unsigned StyleOf(unsigned kind) {
    using enum NativeWindow::Style;
    switch (kind) {
        case WND_DIALOG:
        case WND_TITLED: return kTitled;
        case WND_BORDERLESS: return 0;
        case WND_POPUP: return kPanel;
        case WND_PANEL: return kPanel | kTitled | kClosable;
        case WND_PANEL_NO_CLOSE: return kPanel | kTitled;
        case WND_PANEL_RESIZABLE: return kPanel | kTitled | kClosable | kResizable;
        default: return kTitled | kClosable | kMinimizable;
    }
}

void GiveDesktopOurColors() {
    using Colors = QK_ColorOps;
    Desktop::SetColors({.window = Colors::WindowBackground,
                        .text = Colors::Text,
                        .disabledText = Colors::DisabledText,
                        .field = Colors::TextBackground,
                        .fieldText = Colors::EditableText,
                        .selection = Colors::Selection,
                        .selectedText = Colors::SelectedText});
}

void PostAbout(const QK_Wnd* window, QK_Message message) {
    message.SetPtr("Window", window);
    QK_NotificationCenter::SharedCenter()->PostNotification(message);
}

void PostActivation(const QK_Wnd* window, bool active) {
    QK_Message message(NOTIFY_WINDOW_ACTIVATION);
    message.Set("Activate", active);
    PostAbout(window, std::move(message));
}

}  // namespace

QK_Wnd::QK_Wnd(const char* title, QK_Rect content, bool resizable, unsigned kind, QK_Wnd* owner)
    : fOwner(owner),
      fKind(kind == WND_STARTUP && QK_App::gApp ? WND_DOCUMENT : kind),
      fContentView(std::make_unique<QKi_ContentView>(this)) {
    GiveDesktopOurColors();
    const unsigned style = StyleOf(fKind) | (resizable ? unsigned{NativeWindow::kResizable} : 0);
    fNative = NativeWindow::Create(*fContentView, content, style, owner ? owner->PlatformWindow() : nullptr);
    fNative->SetTitle(title ? title : "");
    fPixelScale = fNative->PixelScale();
    fOldBounds = Bounds();
    gWindows.push_back(this);
}

QK_Wnd::~QK_Wnd() {
    fClosing = true;
    fContentView->Disconnect();
    std::erase(gWindows, this);
    NotifyVisibility(NOTIFY_WINDOW_HIDDEN);
    StopModalLoop();
    while (!fFloatingLayers.empty()) {
        QK_Layer* layer = fFloatingLayers.back();
        RemoveFloatingLayer(layer);
        if (!layer->HasOwner())
            delete layer;
    }
    DestroyLayers();
    while (!fTimers.empty())
        KillTimer(fTimers.back().id);
    StoreLocation();

    for (QK_Wnd** global : {&gMainWnd, &QK_App::gInputDeviceWnd}) {
        if (*global == this)
            *global = nullptr;
    }
    EndWatches();
    while (fMainThreadLocks > 0)
        Unlock();
    fNative->Hide();  // This hands the keyboard to the owner.
}

const std::vector<QK_Wnd*>& QK_Wnd::AllWindows() {
    return gWindows;
}

QK_Wnd* QK_Wnd::PlatformWindowToQK_Wnd(const NativeWindow* nativeWindow) {
    const auto found = std::ranges::find(gWindows, nativeWindow, &QK_Wnd::PlatformWindow);
    return found != gWindows.end() ? *found : nullptr;
}

void QK_Wnd::HandleMessage(QK_Message* message) {
    if (message->fWhat == NOTIFY_MODAL_STATE_CHANGED) {
        HandleModalStateChangeNotice(message);
    } else if (fOwner) {
        fOwner->HandleMessage(message);
    } else if (QK_App* app = QK_App::gApp; app && app->Lock()) {
        app->HandleMessage(message);
        app->Unlock();
    }
}

bool QK_Wnd::Lock(int timeout) {
    if (!fLock.Lock(timeout))
        return false;
    if (QK_IsMainThread())
        ++fMainThreadLocks;
    return true;
}

void QK_Wnd::Unlock() {
    if (QK_IsMainThread()) {
        if (fMainThreadLocks == 0)
            return;
        --fMainThreadLocks;
    }
    fLock.Unlock();
}

void QK_Wnd::NotifyVisibility(int code) {
    if (fKind == WND_DOCUMENT || fKind == WND_PANEL || fKind == WND_PANEL_NO_CLOSE || fKind == WND_PANEL_RESIZABLE)
        PostAbout(this, QK_Message(code));
}

void QK_Wnd::PrepareToShow() {
    if (std::exchange(fFirstShowPending, false)) {
        RestorePlacement();
        OnCreate();
        // A window opens wholly on its screen, or with its top left corner there when it is larger.
        PullOntoScreen();
    }
    KeepOnScreen();
}

void QK_Wnd::ShowWindow(bool activate) {
    const EventScope scope(this);
    PrepareToShow();
    if (fClosePending)
        return;
    fNative->Show(activate);
    NotifyVisibility(NOTIFY_WINDOW_SHOWN);
}

void QK_Wnd::Show() {
    ShowWindow(true);
}

void QK_Wnd::ShowNoActivate() {
    ShowWindow(false);
}

void QK_Wnd::Hide() {
    const EventScope scope(this);
    fNative->Hide();
    NotifyVisibility(NOTIFY_WINDOW_HIDDEN);
}

bool QK_Wnd::IsShowing() const {
    return fNative->IsVisible();
}

void QK_Wnd::SetFocus() {
    fNative->MakeKey();
}

bool QK_Wnd::HasFocus() const {
    return NativeWindow::KeyWindow() == fNative.get();
}

void QK_Wnd::SetTitle(const char* title) {
    fNative->SetTitle(title ? title : "");
    PostAbout(this, QK_Message(NOTIFY_WINDOW_TITLE_CHANGED));
}

QK_String QK_Wnd::Title() const {
    return fNative->Title();
}

void QK_Wnd::EnableFullScreen(bool enable) {
    fNative->AllowFullScreen(enable);
}

void QK_Wnd::OnActivateWindow() {
    fHeldButtons = 0;
    fMouseUpPending = false;
    fMouseDownLayer = {};
    PostActivation(this, true);
}

void QK_Wnd::OnDeactivateWindow() {
    PostActivation(this, false);
}

bool QK_Wnd::CloseOK() {
    for (int index = CountLayers() - 1; index > 0; --index) {
        if (fLayers[index]->IsModal())
            return false;
    }
    return !IsRunningModal();
}

void QK_Wnd::CloseWindow() {
    fClosePending = true;
    CloseIfPending();
}

void QK_Wnd::SetEventHandling(bool handling) {
    fHandlingEvent = handling;
    CloseIfPending();
}

void QK_Wnd::CloseIfPending() {
    if (!fClosePending || fClosing || fHandlingEvent || fEventDepth > 0)
        return;
    fClosing = true;
    QK_App* app = QK_App::gApp;
    {
        const EventScope scope(this);
        const bool agreed = (app && app->IsTerminating()) || CloseOK();
        if (!agreed) {
            fClosing = false;
            fClosePending = false;
            return;
        }
        OnClose();
        StoreWindowShape();
    }
    delete this;
    if (app)
        app->QuitIfNoWindowIsLeft();
}
