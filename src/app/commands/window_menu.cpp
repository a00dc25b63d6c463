/*
 * Builds the Window menu from constant tables. A row pairs a handler, which changes the main
 * window's companion windows or opens the layer settings, with a function that asks whether the
 * row is checked. That answer is read from the live windows, so no menu state is kept here and
 * none can go stale.
 */
#include "app/commands/command_conditions.h"
#include "app/commands/command_table.h"
#include "app/commands/window_handlers.h"
#include "app/messages.h"
#include "app/shell/plix_wnd.h"
#include "app/view/main_layer.h"

namespace {

using enum PanelKind;

// The kind is a template argument, so every panel gets a plain function whose address fits a
// constexpr row. Without a main window the row is simply unchecked, whereas Toggle and
// ToggleDocking need one to exist.
template <PanelKind kKind>
bool IsOpen(AppHost& host) {
    return host.MainWindow() && host.MainWindow()->Companions().Panel(kKind);
}

template <PanelKind kKind>
bool IsDocked(AppHost& host) {
    return host.MainWindow() && host.MainWindow()->Companions().DockedPanel(kKind);
}

/// The library's own row is checked only while it floats; docked, its Docking row is.
bool IsLibraryFloating(AppHost& host) {
    return IsOpen<PanelKind::Library>(host) && !IsDocked<PanelKind::Library>(host);
}

bool IsRecordingWindowOpen(AppHost& host) {
    return host.MainWindow() && host.MainWindow()->Companions().AudioRecording();
}

bool AreLayerSettingsOpen(AppHost& host) {
    return host.GetMainLayer() && host.GetMainLayer()->LayerSettingsDialog();
}

template <PanelKind kKind>
void Toggle(CommandContext& context) {
    context.MainWindow().Companions().TogglePanel(kKind);
}

template <PanelKind kKind>
void ToggleDocking(CommandContext& context) {
    context.MainWindow().Companions().ToggleDocking(kKind);
}

// The check ignores docking, so a docked timeline can have both this row and its Docking row
// checked. The library must not, which is why kWindowMenu spells out its row with
// IsLibraryFloating.
template <PanelKind kKind>
constexpr Command PanelRow(int code, const char* label, Shortcut shortcut) {
    return {code, label, shortcut, nullptr, Toggle<kKind>, IsOpen<kKind>};
}

template <PanelKind kKind>
constexpr Command DockingRow(int code, const char* label) {
    return {code, label, {}, nullptr, ToggleDocking<kKind>, IsDocked<kKind>};
}

// Must precede kWindowMenu and stay a namespace-scope constant, because RowsOf takes it as a
// template argument.
constexpr Command kDockingMenu[] = {
    DockingRow<Timeline>(Msg::DockTimeline, "/Menus/Window/Docking/Timeline=Timeline"),
    DockingRow<CameraStopPoint>(Msg::DockCameraStopPoint, "/Menus/Window/Docking/CameraStopPoint=Camera Stop Point"),
    DockingRow<ObjectStopPoint>(Msg::DockObjectStopPoint, "/Menus/Window/Docking/ObjectStopPoint=Object Stop Point"),
    DockingRow<Library>(Msg::DockLibrary, "/Menus/Window/Docking/Library=Library"),
};

// The field after the shortcut is the row's condition: audio recording asks for a document, while
// the panel rows pass null.
constexpr Command kWindowMenu[] = {
    PanelRow<Timeline>(Msg::ToggleTimeline, "/Menus/Window/Timeline=Timeline", Shortcut::CommandShift('T')),
    PanelRow<CameraStopPoint>(Msg::ToggleCameraStopPoint, "/Menus/Window/CameraStopPoint=Camera Stop Point",
                              Shortcut::CommandShift('M')),
    PanelRow<ObjectStopPoint>(Msg::ToggleObjectStopPoint, "/Menus/Window/ObjectStopPoint=Object Stop Point",
                              Shortcut::Command('M')),
    Command::Submenu("/Menus/Window/Docking/Docking=Docking", RowsOf<kDockingMenu>),
    {Msg::ToggleLibrary, "/Menus/Window/Library=Library", Shortcut::CommandShift('L'), nullptr, Toggle<Library>,
     IsLibraryFloating},
    {Msg::ToggleAudioRecording, "/Menus/Window/AudioRecording=Audio Recording", Shortcut::CommandShift('A'),
     HasDocument, ToggleAudioRecording, IsRecordingWindowOpen},
    kSeparator,
    Command{Msg::LayerSettings, "/Menus/Window/LayerSettings=Layer Settings", Shortcut::CommandShift('I'), nullptr,
            ShowLayerSettings, AreLayerSettingsOpen}
        .InMainLayer(),
};

}  // namespace

void ToggleAudioRecording(CommandContext& context) {
    context.MainWindow().Companions().ToggleAudioRecording();
}

// The table has static storage, so the list stays valid after the call.
CommandList WindowMenuCommands() {
    return kWindowMenu;
}
