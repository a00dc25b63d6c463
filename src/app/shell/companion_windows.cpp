/*
 * Opens, hides and closes the windows around the main one and keeps track of them by weak
 * pointers, which turn null when a window goes. Closing runs both ways: the code here empties its
 * pointer and then closes the window, while a window that closes by itself is reported to
 * FloaterClosed, which finds it by address. HideAll notes in the reopen flags what was open, and
 * ShowAllAgain uses up those flags. Export windows can refuse to close, so CloseExportWindows goes
 * through them one at a time and stops at the first that stays.
 */
#include "app/shell/companion_windows.h"

#include <utility>

#include "app/dialogs/audio_recording_wnd.h"
#include "app/dialogs/set_layer_start_frame_dlog.h"
#include "app/messages.h"
#include "app/shell/plix_wnd.h"
#include "app/view/main_layer.h"
#include "base/message/qk_message.h"
#include "gui/widgets/qk_progress_wnd.h"
#include "gui/window/event_scope.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_docking_view.h"

namespace {

using WindowList = std::vector<WeakPtr<QK_Wnd>>;

constexpr PanelKind kPanelKinds[] = {PanelKind::Timeline, PanelKind::Library, PanelKind::ObjectStopPoint,
                                     PanelKind::CameraStopPoint};

/// A companion names itself by the address of its whole object.
bool IsWindow(QK_Wnd* window, const void* floater) {
    return window && dynamic_cast<const void*>(window) == floater;
}

void AddTo(WindowList& list, QK_Wnd* window) {
    // Windows that have gone leave null entries behind; clearing them at each addition keeps the
    // list from growing.
    std::erase_if(list, [](QK_Wnd* listed) { return !listed; });
    list.push_back(window);
}

bool RemoveFrom(WindowList& list, const void* floater) {
    return std::erase_if(list, [floater](QK_Wnd* listed) { return IsWindow(listed, floater); }) > 0;
}

void CloseAndForget(WeakPtr<QK_Wnd>& window) {
    // Emptied first, so that a FloaterClosed caused by the closing no longer matches this pointer.
    if (QK_Wnd* open = std::exchange(window, {}))
        open->CloseWindow();
}

/// The newest first.
void CloseAndForget(WindowList& list) {
    // The list is moved out before anything closes. FloaterClosed then finds the member empty: it
    // cannot erase entries from under this loop, nor move the focus for each render window.
    for (WindowList closing = std::exchange(list, {}); !closing.empty(); closing.pop_back())
        CloseAndForget(closing.back());
}

/// Whether it was open.
bool Dismiss(QK_Dialog* dialog) {
    if (dialog)
        dialog->DismissDialog();
    return dialog != nullptr;
}

}  // namespace

AudioRecordingWnd* CompanionWindows::AudioRecording() const {
    return static_cast<AudioRecordingWnd*>(fAudioRecording.Get());
}

void CompanionWindows::ToggleAudioRecording() {
    if (fAudioRecording)
        CloseAudioRecording();
    else
        fAudioRecording = new AudioRecordingWnd(&fWindow);
}

void CompanionWindows::CloseAudioRecording() {
    CloseAndForget(fAudioRecording);
}

void CompanionWindows::ShowStartFrameDialog() {
    if (!fWindow.Doc())
        return;
    // An open dialog is pointed at the current document instead of a second one being opened.
    if (fStartFrameDialog) {
        static_cast<SetLayerStartFrameDlog*>(fStartFrameDialog.Get())->MoveLayer(fWindow.Doc());
        return;
    }
    fStartFrameDialog = new SetLayerStartFrameDlog(fWindow.Doc(), &fWindow);
    fStartFrameDialog->DoModeless(true);
    fWindow.SendMessage(Msg::RedrawViews);
    fWindow.SendMessage(Msg::RefreshPanels);
}

void CompanionWindows::ToggleAll() {
    // The stop point panels and the dialogs do not count here. With only one of those open, the
    // call brings windows back and hides nothing.
    if (Panel(PanelKind::Timeline) || Panel(PanelKind::Library) || fAudioRecording)
        HideAll();
    else
        ShowAllAgain();
    fWindow.SetFocus();
}

void CompanionWindows::HideAll() {
    for (const PanelKind kind : kPanelKinds) {
        // Noted before ClosePanel empties the pointer. This also overwrites a flag that an earlier
        // toggle left, so a panel that is closed now stays closed afterwards.
        State(kind).fReopen = Panel(kind) != nullptr;
        ClosePanel(kind);
    }
    fReopenAudioRecording = fAudioRecording != nullptr;
    CloseAudioRecording();
    fReopenStartFrameDialog = Dismiss(std::exchange(fStartFrameDialog, {}));
    fReopenLayerSettings = Dismiss(fWindow.GetMainLayer()->LayerSettingsDialog());
}

void CompanionWindows::ShowAllAgain() {
    for (const PanelKind kind : kPanelKinds) {
        // The exchange comes first so that the flag is used up even when the panel has been opened
        // again meanwhile.
        if (std::exchange(State(kind).fReopen, false) && !Panel(kind))
            OpenPanel(kind, CurFrame());
    }
    if (std::exchange(fReopenAudioRecording, false))
        ToggleAudioRecording();
    if (std::exchange(fReopenStartFrameDialog, false))
        ShowStartFrameDialog();
    if (std::exchange(fReopenLayerSettings, false))
        fWindow.GetMainLayer()->SendMessage(Msg::EditLayerSettings);
}

void CompanionWindows::AddRenderWindow(QK_Wnd* window) {
    AddTo(fRenderWindows, window);
}

void CompanionWindows::AddExportWindow(QK_Wnd* window) {
    AddTo(fExportWindows, window);
}

void CompanionWindows::AddWebWindow(QK_Wnd* window) {
    AddTo(fWebWindows, window);
}

void CompanionWindows::ShowSpinner(const char* title, const char* text) {
    CloseSpinner();
    auto* spinner = new QK_SpinnerWnd(title, text, &fWindow);
    fSpinner = spinner;
    spinner->Go();
}

void CompanionWindows::CloseSpinner() {
    CloseAndForget(fSpinner);
}

void CompanionWindows::FloaterClosed(void* floater) {
    // Panels and export windows need nothing beyond being forgotten; only a render window passes
    // the focus on.
    if (ForgetPanel(floater) || RemoveFrom(fExportWindows, floater))
        return;
    if (IsWindow(fAudioRecording, floater)) {
        fAudioRecording = {};
    } else if (RemoveFrom(fRenderWindows, floater)) {
        // The focus goes to the newest render window that is left, or to the main window when
        // there is none.
        QK_Wnd* last = fRenderWindows.empty() ? nullptr : fRenderWindows.back().Get();
        (last ? last : &fWindow)->SetFocus();
    }
}

void CompanionWindows::Refresh(bool frameOnly) {
    for (const PanelKind kind : kPanelKinds) {
        // A change of frame alone needs only a redraw of the timeline; the other panels get the
        // full refresh either way.
        if (QK_DockingView* panel = Panel(kind))
            panel->SendMessage(frameOnly && kind == PanelKind::Timeline ? Msg::RedrawTimeline : Msg::RefreshPanels);
    }
    if (fAudioRecording)
        fAudioRecording->SendMessage(Msg::RefreshPanels);
}

// Works on a copy, newest first, because FloaterClosed may erase from fExportWindows meanwhile. If
// A, B and C were added in that order and B refuses, C is closed, B and A stay open, and the
// result is false.
bool CompanionWindows::CloseExportWindows() {
    // Closing a window asks it, and it may ask the user.
    for (WindowList open = fExportWindows; !open.empty(); open.pop_back()) {
        if (open.back())
            open.back()->CloseWindow();
        // The weak pointer is null once the window has gone; if it still points to something, the
        // window refused or is waiting for its event to end.
        if (!open.back())
            continue;
        // Inside its own event, as when Ctrl+Q is pressed there, the window closes only once that is over; the
        // program then quits, unless the window stayed.
        if (open.back()->IsClosePending())
            RunAfterEvent([closing = open.back()] {
                if (!closing)
                    QK_App::gApp->Quit();
            });
        // Also false while the closing is only pending, so the caller must not go on to quit; the
        // action above does that later.
        return false;
    }
    return true;
}

// Unlike CloseExportWindows, this does not check whether a window stayed open. The reopen flags
// are left as they are.
void CompanionWindows::CloseAll() {
    for (const PanelKind kind : kPanelKinds)
        ClosePanel(kind);
    CloseAudioRecording();
    CloseSpinner();
    Dismiss(std::exchange(fStartFrameDialog, {}));
    CloseAndForget(fRenderWindows);
    CloseAndForget(fExportWindows);
    CloseAndForget(fWebWindows);
}
