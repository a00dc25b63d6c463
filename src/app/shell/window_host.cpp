/*
 * Answers the engine-side AppHost calls by passing them to the main window, its main layer or its
 * timeline. The window is a reference and is used unchecked, while the layer and the timeline are
 * looked up afresh on each call and may be null. Without them, questions give false or null and
 * commands do nothing. PostToWindow() alone defers its work until the current event is over.
 */
#include "app/shell/window_host.h"

#include "app/shell/plix.h"
#include "app/shell/plix_wnd.h"
#include "app/shell/status_bar.h"
#include "app/timeline/timeline_wnd.h"
#include "app/tools/tool_script.h"
#include "app/view/main_layer.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/window/event_scope.h"

VexoDoc* WindowHost::Doc() {
    return fWindow.Doc();
}

QK_Wnd* WindowHost::Window() {
    return &fWindow;
}

PlixView* WindowHost::CurEditView() {
    return GetMainLayer() ? GetMainLayer()->CurEditView() : nullptr;
}

ScriptManager* WindowHost::Scripts() {
    return Plix::GetScriptManager();
}

MainLayer* WindowHost::GetMainLayer() {
    return fWindow.GetMainLayer();
}

void WindowHost::SendToWindow(QK_Message& message) {
    fWindow.SendMessage(&message);
}

// Dropped when there is no main layer.
void WindowHost::SendToMainLayer(QK_Message& message) {
    if (MainLayer* layer = GetMainLayer())
        layer->SendMessage(&message);
}

void WindowHost::PostToWindow(int code) {
    // The window may be gone when this runs, so it is held weakly and the code is then dropped.
    // The host itself is not captured, so it need not outlive the event either.
    RunAfterEvent([window = WeakPtr<QK_Wnd>(&fWindow), code] {
        const EventScope scope(window);
        if (window)
            window->SendMessage(code);
    });
}

bool WindowHost::IsPlaying() {
    return GetMainLayer() && GetMainLayer()->IsPlaying();
}

void WindowHost::ShowToolNote(const char* note) {
    MainLayer* layer = GetMainLayer();
    if (!layer || !layer->GetStatusBar())
        return;
    const ToolScript* tool = layer->CurTool();
    // A note that is not empty wins, then the current tool's description, then an empty text. So
    // null or "" takes a note away and brings the tool's description back.
    layer->GetStatusBar()->SetTextLeft(note && *note ? QK_String(note) : tool ? tool->fDescription : QK_String());
}

bool WindowHost::IsSpaceDown() {
    return GetMainLayer() && GetMainLayer()->IsSpaceDown();
}

bool WindowHost::IsCopyable() {
    return GetMainLayer() && GetMainLayer()->IsCopyable();
}

bool WindowHost::IsPasteable() {
    return GetMainLayer() && GetMainLayer()->IsPasteable();
}

void WindowHost::DismissLayerSettings() {
    // Both the layer and its settings dialog may be missing; then there is nothing to dismiss.
    if (QK_Dialog* dialog = GetMainLayer() ? GetMainLayer()->LayerSettingsDialog() : nullptr)
        dialog->DismissDialog();
}

QK_AudioMixer* WindowHost::SoundMixer() {
    return GetMainLayer() ? GetMainLayer()->SoundMixer() : nullptr;
}

void WindowHost::UpdateSoundMixer() {
    if (MainLayer* layer = GetMainLayer())
        layer->UpdateSoundMixer();
}

bool WindowHost::IsTimelineDragging() {
    const TimelineWnd* timeline = fWindow.Companions().Timeline();
    // A dialog that opens during the drag, such as the alert for a locked page, takes its release: the timeline goes on
    // counting its button as down, and only its window knows that it went up.
    const QK_Wnd* window = timeline ? timeline->Window() : nullptr;
    // Both must agree: if the timeline still reports a drag but its window does not, the answer is
    // false. A timeline that is in no window does not count as dragging.
    return timeline && timeline->IsDragging() && window && window->IsMouseDragging();
}

void WindowHost::UpdatePageTabs() {
    if (TimelineWnd* timeline = fWindow.Companions().Timeline())
        timeline->UpdatePageTabs();
}

void WindowHost::UpdateSelChannels() {
    if (TimelineWnd* timeline = fWindow.Companions().Timeline())
        timeline->UpdateSelChannels();
}

void WindowHost::MakeLayerVisible(VexoLayer* layer) {
    // Without a timeline the request is lost, not kept for one that opens later.
    if (TimelineWnd* timeline = fWindow.Companions().Timeline())
        timeline->MakeLayerVisible(layer);
}

void WindowHost::FloaterClosed(void* floater) {
    fWindow.FloaterClosed(floater);
}

void WindowHost::DoCameraStopPointDlog(int frame, bool close, bool editOnly) {
    // Differs from the object version only in the panel kind; the companions handle opening and
    // closing for both.
    fWindow.Companions().DoStopPointPanel(PanelKind::CameraStopPoint, frame, close, editOnly);
}

void WindowHost::DoObjectStopPointDlog(int frame, bool close, bool editOnly) {
    fWindow.Companions().DoStopPointPanel(PanelKind::ObjectStopPoint, frame, close, editOnly);
}
