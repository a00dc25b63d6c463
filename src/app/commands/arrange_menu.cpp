/*
 * Describes the Arrange menu as constant tables whose rows join a message code, a menu path with
 * its label, a shortcut, a condition and a handler. A condition gets the host and looks at the
 * present selection and view mode each time it is called; a handler gets a CommandContext. Several
 * rows share a handler, which then goes by the message code. The submenu tables stand before the
 * main one, because it refers to them.
 */
#include "app/commands/command_conditions.h"
#include "app/commands/command_table.h"
#include "app/commands/window_handlers.h"
#include "app/messages.h"
#include "app/shell/plix_wnd.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

// A template, so that each count yields a plain function that fits a table row. SelectsAtLeast<2>
// is false for one selected layer and true for two; without a document it is false.
template <int kCount>
bool SelectsAtLeast(AppHost& host) {
    return host.Doc() && host.Doc()->CountSelectedLayers() >= kCount;
}

// HasSelectedLayer is tested first because the rest goes through the document to the layer. Only
// SelLayer is asked, even if more layers are selected.
bool IsLocked(AppHost& host) {
    return HasSelectedLayer(host) && host.Doc()->SelLayer()->IsLocked();
}

// With a document but no selected layer, IsLocked is false, so this is true.
bool CanLock(AppHost& host) {
    return HasDocument(host) && !IsLocked(host);
}

// The last entry of the Motion Assist row, not its condition, which is HasSelectedLayer. It tells
// whether keyframes are synchronized for the selected layer.
bool HasMotionAssist(AppHost& host) {
    return HasSelectedLayer(host) && PlixUtils::IsKeyframeSynchronizationOn(host.Doc()->SelLayer());
}

bool IsNoPage(AppHost& host) {
    return HasDocument(host) && !PlixUtils::IsPage(host.Doc()->SelLayer());
}

// Looks at SelLayer alone. The other selected layers may still be pages or not animatable, which
// is why AddObjectStopPoint tests each of them again.
bool IsAnimatableObject(AppHost& host) {
    return HasSelectedLayer(host) && IsNoPage(host) && PlixUtils::IsAnimatable(host.Doc()->SelLayer());
}

// Every view but the camera's will do, whereas CanArrangeIn3D accepts the director view alone.
// Both need three layers, so two selected layers enable neither.
bool CanLayOut(AppHost& host) {
    return SelectsAtLeast<3>(host) && VexoGlobals::PlixViewMode != PLIX_VIEW_CAMERA;
}

bool CanArrangeIn3D(AppHost& host) {
    return SelectsAtLeast<3>(host) && VexoGlobals::PlixViewMode == PLIX_VIEW_DIRECTOR;
}

// The handlers for the camera and the scene test the view again themselves, so they change nothing
// in the panel view even when called without this condition.
bool ShowsWholePage(AppHost& host) {
    return HasDocument(host) && VexoGlobals::PlixViewMode != PLIX_VIEW_PANEL;
}

/// In presentation mode the camera is worked out anew after every change.
bool CanKeyCamera(AppHost& host) {
    // HasPage comes before the page is looked up from the selected layer. A page in presentation
    // mode is refused, as its camera would be worked out over any key set by hand.
    return ShowsWholePage(host) && HasPage(host) &&
           !PlixUtils::IsPageInPresentationMode(PlixUtils::ParentPage(host.Doc()->SelLayer()));
}

// With a single selected layer this is false even where CanKeyCamera is true, so Auto Camera
// Selected is refused while the other three tours stay available.
bool CanTourSelection(AppHost& host) {
    return CanKeyCamera(host) && SelectsAtLeast<2>(host);
}

// Gives the call on the main window's companions the signature a table row needs.
void SetLayerStartFrame(CommandContext& context) {
    context.MainWindow().Companions().ShowStartFrameDialog();
}

// AlignLayers serves all six rows and picks the edge by message code. A further row needs its own
// case in AlignmentOffset, where a code without one is treated as centering vertically.
constexpr Command kAlignMenu[] = {
    {Msg::AlignLeft, "/Menus/Arrange/Align/Left=Left", {}, SelectsAtLeast<2>, AlignLayers},
    {Msg::AlignRight, "/Menus/Arrange/Align/Right=Right ", {}, SelectsAtLeast<2>, AlignLayers},
    {Msg::AlignCenterHorizontally,
     "/Menus/Arrange/Align/CenterHorizontally=Center Horizontally",
     {},
     SelectsAtLeast<2>,
     AlignLayers},
    {Msg::AlignTop, "/Menus/Arrange/Align/Top=Top", {}, SelectsAtLeast<2>, AlignLayers},
    {Msg::AlignBottom, "/Menus/Arrange/Align/Bottom=Bottom", {}, SelectsAtLeast<2>, AlignLayers},
    {Msg::AlignCenterVertically,
     "/Menus/Arrange/Align/CenterVertically=Center Vertically ",
     {},
     SelectsAtLeast<2>,
     AlignLayers},
};

// Empty braces mean a row without a shortcut. The stop point and pause point rows for the camera
// share AddCameraStopPoint, so their codes must stay distinct. The conditions follow what each
// command changes: a panel for ClearPanelAnimation, a selection other than a page for
// ClearObjectAfterFrame, and a view other than the panel's for the scene and the camera.
constexpr Command kAnimationMenu[] = {
    {Msg::AddObjectStopPoint, "/Menus/Arrange/Animation/AddObjectStopPoint=Add Object Stop Point",
     Shortcut::Command('0'), IsAnimatableObject, AddObjectStopPoint},
    {Msg::AddCameraStopPoint, "/Menus/Arrange/Animation/AddCameraStopPoint=Add Camera Stop Point",
     Shortcut::Command('9'), CanKeyCamera, AddCameraStopPoint},
    {Msg::AddCameraPausePoint,
     "/Menus/Arrange/Animation/AddCameraPausePoint=Add Camera Pause Point",
     {},
     CanKeyCamera,
     AddCameraStopPoint},
    kSeparator,
    {Msg::ClearPanelAnimation,
     "/Menus/Arrange/Animation/ClearPanelAnimation=Clear Panel Animation",
     {},
     HasPanel,
     ClearPanelAnimation},
    {Msg::ClearSceneAfterFrame,
     "/Menus/Arrange/Animation/ClearSceneAfterCurrentFrame=Clear Scene After Current Frame",
     {},
     ShowsWholePage,
     ClearSceneAfterFrame},
    {Msg::ClearObjectAfterFrame,
     "/Menus/Arrange/Animation/ClearObjectAfterCurrentFrame=Clear Object After Current Frame",
     {},
     IsNoPage,
     ClearObjectAfterFrame},
    {Msg::ClearCameraAfterFrame,
     "/Menus/Arrange/Animation/ClearCameraAfterCurrentFrame=Clear Camera After Current Frame",
     {},
     ShowsWholePage,
     ClearCameraAfterFrame},
    kSeparator,
    {Msg::SetLayerStartFrame, "/Menus/Arrange/Animation/SetLayerStartFrame=Set Layer Start Frame...",
     Shortcut::Command('B'), HasDocument, SetLayerStartFrame},
};

// Command is spelled out in these rows because BoundAs is called on the finished row. It gives a
// second path without the submenu level: /Menus/Arrange/AutoCameraAll beside
// /Menus/Arrange/AutoCamera/AutoCameraAll. RunAutoCamera turns the four codes into its settings.
constexpr Command kAutoCameraMenu[] = {
    Command{
        Msg::AutoCameraAll, "/Menus/Arrange/AutoCamera/AutoCameraAll=Auto Camera All", {}, CanKeyCamera, RunAutoCamera}
        .BoundAs("/Menus/Arrange/AutoCameraAll"),
    Command{Msg::AutoCameraSelected,
            "/Menus/Arrange/AutoCamera/AutoCameraSelected=Auto Camera Selected",
            {},
            CanTourSelection,
            RunAutoCamera}
        .BoundAs("/Menus/Arrange/AutoCameraSelected"),
    Command{Msg::AutoCameraTargets,
            "/Menus/Arrange/AutoCamera/AutoCameraTargets=Auto Camera Targets",
            {},
            CanKeyCamera,
            RunAutoCamera}
        .BoundAs("/Menus/Arrange/AutoCameraTargets"),
    Command{Msg::AutoCameraPausePoints,
            "/Menus/Arrange/AutoCamera/AutoCameraPausePoints=Auto Camera with Pause Points",
            {},
            CanKeyCamera,
            RunAutoCamera}
        .BoundAs("/Menus/Arrange/AutoCameraPausePoints"),
};

// The order of the rows is the order of the menu. The four rows that move a layer share one
// handler, as do Lock and Unlock, so the message code alone tells it which was chosen. Lock and
// Unlock have opposite conditions while a layer is selected, so only one of them is then
// available.
constexpr Command kArrangeMenu[] = {
    {Msg::BringToFront, "/Menus/Arrange/BringToFront=Bring To Front", {}, HasDocument, MoveSelectedLayer},
    {Msg::MoveUp, "/Menus/Arrange/MoveUp=Move Up", {}, HasDocument, MoveSelectedLayer},
    {Msg::MoveDown, "/Menus/Arrange/MoveDown=Move Down", {}, HasDocument, MoveSelectedLayer},
    {Msg::SendToBack, "/Menus/Arrange/SendToBack=Send To Back", {}, HasDocument, MoveSelectedLayer},
    kSeparator,
    {Msg::Lock, "/Menus/Arrange/Lock=Lock", Shortcut::Command('L'), CanLock, SetSelectionLocked},
    {Msg::Unlock, "/Menus/Arrange/Unlock=Unlock", Shortcut::CommandOption('L'), IsLocked, SetSelectionLocked},
    {Msg::UnlockAll, "/Menus/Arrange/UnlockAll=Unlock All", {}, HasDocument, UnlockAll},
    {Msg::MotionAssist,
     "/Menus/Arrange/MotionAssist=Motion Assist",
     {},
     HasSelectedLayer,
     ToggleMotionAssist,
     HasMotionAssist},
    kSeparator,
    Command::Submenu("/Menus/Arrange/Align/Align=Align", RowsOf<kAlignMenu>),
    kSeparator,
    Command::Submenu("/Menus/Arrange/Animation/Animation=Animation", RowsOf<kAnimationMenu>),
    kSeparator,
    {Msg::SequenceVisibility,
     "/Menus/Arrange/SequenceVisibility=Sequence Visibility...",
     {},
     IsAnimatableObject,
     SequenceVisibility},
    {Msg::ShakeObject, "/Menus/Arrange/ShakeObject=Shake Object...", {}, IsAnimatableObject, ShakeObject},
    {Msg::ReverseLayerOrder,
     "/Menus/Arrange/ReverseLayerOrder=Reverse Layer Order",
     {},
     SelectsAtLeast<2>,
     ReverseLayerOrder},
    {Msg::ToggleSelectionVisibility, "/Menus/Arrange/ToggleSelectionVisibility=Toggle Selection Visibility",
     Shortcut::Command('K'), IsAnimatableObject, ToggleSelectionVisibility},
    kSeparator,
    {Msg::Scatter, "/Menus/Arrange/Scatter=Scatter...", {}, CanLayOut, ScatterPage},
    {Msg::ArrangeInGrid, "/Menus/Arrange/Grid=Grid...", {}, CanLayOut, GridAlignPage},
    {Msg::ArrangeSelectionIn3D, "/Menus/Arrange/3D=Arrange In 3D", {}, CanArrangeIn3D, ArrangeSelectionIn3D},
    Command::Submenu("/Menus/Arrange/AutoCamera/AutoCamera=Auto Camera", RowsOf<kAutoCameraMenu>),
};

}  // namespace

// The table has static storage, so it outlives any list made from it.
CommandList ArrangeMenuCommands() {
    return kArrangeMenu;
}
