/*
 * Provides the View menu, whose rows are run by the main layer. Items switch the view mode, flip
 * drawing settings that are global variables, or act on the edit view and the timeline. The row
 * templates build a switch from one setting, so that its handler and its check mark go together;
 * some switches are also kept in the settings file. Rows that change the mode or open the grid
 * dialog stop playback first.
 */
#include "app/commands/command_conditions.h"
#include "app/commands/command_table.h"
#include "app/commands/main_layer_handlers.h"
#include "app/commands/undoable_edit.h"
#include "app/dialogs/grid_settings_dlog.h"
#include "app/shell/kept_settings.h"
#include "app/timeline/timeline_wnd.h"
#include "app/view/plix_view.h"
#include "engine/vexo_globals.h"

namespace {

// Used in two ways in the table: as the check mark of the mode items, and to enable switches that
// matter in one mode only.
template <int kMode>
bool IsInMode(AppHost& host) {
    return host.Doc() && VexoGlobals::PlixViewMode == kMode;
}

bool HasTimeline(AppHost& host) {
    return host.Doc() && host.GetMainLayer() && host.GetMainLayer()->Timeline();
}

// The setting is bound by reference, so the test reads its value at the time of the call.
template <bool& kSetting>
bool IsOn(AppHost& host) {
    return host.Doc() && kSetting;
}

// Asks for no document, unlike IsOn, because its row has no enabling test and can be switched
// without one.
bool IsModeIndicatorOn(AppHost&) {
    return VexoGlobals::ShowViewModeIndicator;
}

template <bool& kSetting>
void Toggle(CommandContext& context) {
    kSetting = !kSetting;
    context.fHost.Send(Msg::RedrawViews);
}

/// For a switch that is kept among the settings, such as the page guides: the choice is in the settings file at once.
template <bool& kSetting>
void ToggleKept(CommandContext& context) {
    // Flips first, so that the new value is the one written.
    Toggle<kSetting>(context);
    KeepSettingsNow();
}

// Naming the setting once gives the same variable to the handler and to the check mark.
template <bool& kSetting>
constexpr Command SettingRow(int code, const char* label, CommandTest isEnabled) {
    return LayerCommand(code, label, {}, isEnabled, Toggle<kSetting>, IsOn<kSetting>);
}

template <bool& kSetting>
constexpr Command KeptSettingRow(int code, const char* label, CommandTest isEnabled) {
    return LayerCommand(code, label, {}, isEnabled, ToggleKept<kSetting>, IsOn<kSetting>);
}

// The grid has its own handler because controls must follow the change as well, while Toggle only
// redraws the views.
void ToggleGrid(CommandContext& context) {
    VexoGlobals::GridOn = !VexoGlobals::GridOn;
    RefreshAfterEdit(context.Doc(), kRefreshViews | kRefreshControls);
}

// The dialog's result isn't looked at: the views are redrawn after a cancel too.
void EditGridSettings(CommandContext& context) {
    (new GridSettingsDlog(context.fHost.Window()))->DoModal();
    context.fHost.Send(Msg::RedrawViews);
}

void ResetView(CommandContext& context) {
    // A tool in the middle of a drag may hold what it has drawn so far in view pixels: the view holds still.
    if (PlixView* view = context.fHost.CurEditView(); view && !view->ToolHasMouse())
        view->ResetView(kFrameView);
}

// Serves both zoom rows, and any code other than TimelineZoomIn zooms out.
void ZoomTimeline(CommandContext& context) {
    if (TimelineWnd* timeline = MainLayerOf(context).Timeline())
        context.Code() == Msg::TimelineZoomIn ? timeline->ZoomIn() : timeline->ZoomOut();
}

// Enabling and check mark are separate tests: with Video Safe Zones on, the item is greyed out in
// Director View but still checked, since IsOn looks only at the document and the setting.
constexpr Command kViewMenu[] = {
    LayerCommand(Msg::DirectorView, "/Menus/View/DirectorView=Director View", Shortcut::Command('1'), HasDocument,
                 Stopped<ShowDirectorView>, IsInMode<PLIX_VIEW_DIRECTOR>),
    LayerCommand(Msg::CameraView, "/Menus/View/CameraView=Camera View", Shortcut::Command('2'), HasDocument,
                 Stopped<ShowCameraView>, IsInMode<PLIX_VIEW_CAMERA>),
    LayerCommand(Msg::PanelView, "/Menus/View/PanelView=Panel View", Shortcut::Command('3'), HasDocument,
                 Stopped<ShowPanelView>, IsInMode<PLIX_VIEW_PANEL>),
    kSeparator,
    LayerCommand(Msg::ResetView, "/Menus/View/Reset=Reset", {}, HasDocument, ResetView),
    kSeparator,
    LayerCommand(Msg::TimelineZoomIn, "/Menus/View/TimelineZoomIn=Timeline Zoom In", {}, HasTimeline, ZoomTimeline),
    LayerCommand(Msg::TimelineZoomOut, "/Menus/View/TimelineZoomOut=Timeline Zoom Out", {}, HasTimeline, ZoomTimeline),
    kSeparator,
    LayerCommand(Msg::ToggleGrid, "/Menus/View/EnableGrid=Enable Grid", Shortcut::Command('G'), HasDocument, ToggleGrid,
                 IsOn<VexoGlobals::GridOn>),
    LayerCommand(Msg::GridSettings, "/Menus/View/GridSettings=Grid Settings...", Shortcut::CommandShift('G'),
                 HasDocument, Stopped<EditGridSettings>),
    kSeparator,
    KeptSettingRow<VexoGlobals::PageGuidesOn>(Msg::TogglePageGuides, "/Menus/View/PageGuides=Page Guides", HasDocument),
    KeptSettingRow<VexoGlobals::CameraBoundsOn>(Msg::ToggleCameraFrame, "/Menus/View/CameraFrame=Camera Frame",
                                                IsInMode<PLIX_VIEW_PANEL>),
    SettingRow<VexoGlobals::NTSCSafe>(Msg::ToggleVideoSafeZones, "/Menus/View/VideoSafeZones=Video Safe Zones",
                                      IsInMode<PLIX_VIEW_CAMERA>),
    SettingRow<VexoGlobals::ThirdsGrid>(Msg::ToggleThirdsGrid, "/Menus/View/ThirdsGrid=Thirds Grid",
                                        IsInMode<PLIX_VIEW_CAMERA>),
    LayerCommand(Msg::ToggleModeIndicator, "/Menus/View/DisplayViewMode=Show View/Mode", {}, nullptr,
                 Toggle<VexoGlobals::ShowViewModeIndicator>, IsModeIndicatorOn),
};

}  // namespace

CommandList ViewMenuCommands() {
    return kViewMenu;
}
