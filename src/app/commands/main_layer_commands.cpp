/*
 * Pairs command codes with their handlers for the main layer, and implements the shorter handlers
 * here. A handler gets a CommandContext and reaches the player, views and tools through
 * MainLayerOf, or the document and the edit view through the context itself. Where several codes
 * share a handler, it may tell them apart by context.Code(). Entries made by KeyAction carry a
 * label and a shortcut, while those made by Internal have just a code and a handler.
 */
#include <numbers>

#include "app/commands/command_table.h"
#include "app/commands/keyboard_navigation.h"
#include "app/commands/main_layer_handlers.h"
#include "app/commands/undoable_edit.h"
#include "app/dialogs/prefs_dlog.h"
#include "app/timeline/timeline_wnd.h"
#include "app/view/playback.h"
#include "app/view/playback_display.h"
#include "app/view/plix_tool_view.h"
#include "app/view/plix_view.h"
#include "app/view/viewports.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/keys/key_binding_editor.h"
#include "gui/window/qk_app.h"
#include "media/audio/qk_audio_mixer.h"

namespace {

// Five degrees in radians, about 0.087, for each press of a rotation key.
constexpr float kRotationStep = 5 * std::numbers::pi_v<float> / 180;

// Refreshing

void RefreshControls(CommandContext& context) {
    MainLayerOf(context).Disenable();
    // The current view takes the focus only while no text control has it, so a refresh does not
    // interrupt typing.
    if (!gFocusedTextControl)
        MainLayerOf(context).Views().FocusCurrent();
}

void RedrawOtherViews(CommandContext& context) {
    MainLayerOf(context).Views().RedrawOthers();
}

void ShowFrame(CommandContext& context) {
    MainLayerOf(context).Display().ShowFrame();
}

// Playback and sound

template <void (Playback::*kAction)()>
void TellPlayback(CommandContext& context) {
    (MainLayerOf(context).Player().*kAction)();
}

/// The buttons that step depend on the frame.
template <void (Playback::*kStep)()>
void Step(CommandContext& context) {
    // The player moves first, so that the tool view sets its buttons by the new frame and not the
    // one just left.
    TellPlayback<kStep>(context);
    if (PlixToolView* tools = MainLayerOf(context).ToolView())
        tools->Disenable();
}

void GoToTypedFrame(CommandContext& context) {
    MainLayer& layer = MainLayerOf(context);
    if (!context.Doc())
        return;
    // Without a tool view there is no typed number to read, and the controls are refreshed all the
    // same.
    if (PlixToolView* tools = layer.ToolView())
        layer.Player().GoToPanelFrame(tools->FrameValue());
    layer.SendMessage(Msg::RefreshControls);
}

void GoToStopPoint(CommandContext& context) {
    // Does nothing during playback or without a timeline. The original message is passed on whole,
    // so its code tells the timeline which kind of stop point is wanted and in which direction.
    if (TimelineWnd* timeline = MainLayerOf(context).Timeline(); timeline && !context.fHost.IsPlaying())
        timeline->SendMessage(&context.fMessage);
}

void ToggleMute(CommandContext& context) {
    // The setting is flipped even when there is no mixer yet; a mixer that exists is brought into
    // line at once.
    VexoGlobals::MuteSoundtrack = !VexoGlobals::MuteSoundtrack;
    if (QK_AudioMixer* mixer = MainLayerOf(context).Player().Sound().ExistingMixer())
        mixer->Mute(VexoGlobals::MuteSoundtrack);
    RefreshControls(context);
}

// The table runs this for NOTIFY_SOUND_WILL_CHANGE. It removes the tracks, whereas
// CloseSoundStream, run when an undo begins, stops the sound.
void DropSounds(CommandContext& context) {
    MainLayerOf(context).Player().Sound().RemoveTracks();
}

void CloseSoundStream(CommandContext& context) {
    MainLayerOf(context).Player().Sound().Stop(true);
}

// Getting around

void StepToScene(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    if (!doc)
        return;
    const bool next = context.Code() == Msg::NextScene;
    // Wraps around the ends: of four pages, the one after index 3 is 0 and the one before 0 is 3.
    // The page is set before the messages below are sent, so their handlers find the new one.
    PlixUtils::SetCurrentPage(doc, NeighboringIndex(PlixUtils::CurrentPageID(doc), PlixUtils::CountPages(doc), next));
    context.fHost.Send(Msg::RefreshPanels);
    context.fHost.Send(Msg::LayersChanged);
    // A page opens at frame 0.
    ShowFrame(context);
}

void RotateView(CommandContext& context) {
    PlixView* view = context.fHost.CurEditView();
    // A tool in the middle of a drag may hold what it has drawn so far in view pixels: the view holds still.
    if (!view || view->ToolHasMouse())
        return;
    // Left adds to the angle and right subtracts from it, so one press of each brings the view
    // back to where it was.
    const float step = context.Code() == Msg::RotateViewLeft ? kRotationStep : -kRotationStep;
    view->Graphics()->SetViewRotation(view->Graphics()->ViewRotation() + step);
    view->DrawMe();
}

void ZoomInOut(CommandContext& context) {
    // As the view holds still for RotateView.
    if (PlixView* view = context.fHost.CurEditView(); view && !view->ToolHasMouse())
        context.Code() == Msg::ZoomIn ? view->ZoomIn() : view->ZoomOut();
}

// Settings

void EditPreferences(CommandContext& context) {
    MainLayer& layer = MainLayerOf(context);
    auto* dialog = new PrefsDlog(layer.Window());
    // The message may name a tab to open at; without "ActivateTab" the dialog keeps its own
    // initial tab.
    if (int tab = 0; context.fMessage.Get("ActivateTab", &tab))
        dialog->ActivateTab(tab);
    // The result is not examined: the status bar, docking, background, document and layer are all
    // brought up to date after the dialog closes, whether it was confirmed or cancelled.
    dialog->DoModal();

    layer.PlaceStatusBar();
    layer.DockView(nullptr);
    layer.InitBackground();
    RefreshAfterEdit(context.Doc(), kAfterValueChange);
    layer.Refresh();
    layer.OnLayerChange();
}

void TakeNewKeyBindings(CommandContext& context) {
    MainLayerOf(context).UpdateMenuKeyBindings();
}

void PrintLayer(CommandContext& context) {
    PlixUtils::PrintLayer(context.SelLayer());
}

// For messages sent by the program's own parts, or by controls, that need neither a label nor a
// key in this table.
constexpr Command Internal(int code, CommandHandler handler) {
    return Command::Unlisted(code, handler).InMainLayer();
}

/// Has a key, and no menu item.
constexpr Command KeyAction(int code, const char* label, Shortcut shortcut, CommandHandler handler) {
    return LayerCommand(code, label, shortcut, nullptr, handler);
}

constexpr unsigned kShiftOption = MODIFIER_SHIFT | MODIFIER_OPTION;

// One key may serve several entries if the modifiers differ: ']' alone goes to the next camera
// stop point, with Option it rotates the view right, and as a Command shortcut it goes to the next
// scene. A new shortcut has to be checked against the whole table. An entry with Through covers a
// range of codes with a single handler, from its own code to the one given there.
constexpr Command kCommands[] = {
    // The window has this one's handler.
    KeyAction(Msg::ToggleSecondaryWindows, "/Windows/MainLayer/ToggleSecondaryWindows=Close/Open Secondary Windows",
              {KEY_F4}, nullptr),
    KeyAction(Msg::CyclePanelTools, "/Windows/MainLayer/CyclePanelTools=Cycle Panel Tools", {'C', MODIFIER_OPTION},
              CycleToolPanel),
    KeyAction(Msg::CyclePanelToolsBackwards, "/Windows/MainLayer/CyclePanelToolsBackwards=Cycle Panel Tools Backwards",
              {'C', kShiftOption}, CycleToolPanel),
    KeyAction(Msg::ReloadToolsAndBrushes, "/Windows/MainLayer/ReloadToolsAndBrushes=Reload Tools And Brushes", {KEY_F5},
              Stopped<ReloadToolsAndBrushes>),
    KeyAction(Msg::RotateViewLeft, "/Windows/MainLayer/RotateViewLeft=Rotate View Left", {'[', MODIFIER_OPTION},
              RotateView),
    KeyAction(Msg::RotateViewRight, "/Windows/MainLayer/RotateViewRight=Rotate View Right", {']', MODIFIER_OPTION},
              RotateView),
    KeyAction(Msg::NextScene, "/Windows/MainLayer/NextScene=Next Scene", Shortcut::Command(']'), Stopped<StepToScene>),
    KeyAction(Msg::PreviousScene, "/Windows/MainLayer/PreviousScene=Previous Scene", Shortcut::Command('['),
              Stopped<StepToScene>),
    KeyAction(Msg::NextObjectStopPoint, "/Windows/MainLayer/NextObjectStopPoint=Next Object Stop Point",
              {'.', MODIFIER_OPTION}, GoToStopPoint),
    KeyAction(Msg::PreviousObjectStopPoint, "/Windows/MainLayer/PreviousObjectStopPoint=Previous Object Stop Point",
              {',', MODIFIER_OPTION}, GoToStopPoint),
    KeyAction(Msg::NextCameraStopPoint, "/Windows/MainLayer/NextCameraStopPoint=Next Camera Stop Point", {']'},
              GoToStopPoint),
    KeyAction(Msg::PreviousCameraStopPoint, "/Windows/MainLayer/PreviousCameraStopPoint=Previous Camera Stop Point",
              {'['}, GoToStopPoint),
    KeyAction(Msg::NextStopPoint, "/Windows/MainLayer/NextStopPoint=Next Stop Point", {'.'}, GoToStopPoint),
    KeyAction(Msg::PreviousStopPoint, "/Windows/MainLayer/PreviousStopPoint=Previous Stop Point", {','}, GoToStopPoint),
    KeyAction(Msg::ZoomIn, "/Windows/MainLayer/ZoomIn=Zoom In", Shortcut::Command('='), ZoomInOut),
    KeyAction(Msg::ZoomOut, "/Windows/MainLayer/ZoomOut=Zoom Out", Shortcut::Command('-'), ZoomInOut),

    Internal(Msg::RefreshControls, RefreshControls),
    Internal(Msg::RedrawOtherViews, RedrawOtherViews),
    Internal(Msg::FrameChanged, ShowFrame),

    Internal(Msg::TogglePlayback, TellPlayback<&Playback::Toggle>),
    Internal(Msg::StopPlayback, TellPlayback<&Playback::Stop>),
    Internal(Msg::PlaybackTick, TellPlayback<&Playback::Tick>),
    Internal(Msg::FirstFrame, TellPlayback<&Playback::GoToFirstFrame>),
    Internal(Msg::LastFrame, TellPlayback<&Playback::GoToLastFrame>),
    Internal(Msg::PreviousFrame, Step<&Playback::StepBack>),
    Internal(Msg::NextFrame, Step<&Playback::StepForward>),
    Internal(Msg::BackOneSecond, Step<&Playback::BackOneSecond>),
    Internal(Msg::ForwardOneSecond, Step<&Playback::ForwardOneSecond>),
    Internal(Msg::GoToTypedFrame, GoToTypedFrame),
    Internal(Msg::ToggleMute, ToggleMute),
    Internal(NOTIFY_SOUND_WILL_CHANGE, DropSounds),
    Internal(NOTIFY_UNDO_BEGINS, CloseSoundStream),

    Internal(Msg::FirstMenuScript, Stopped<RunMenuScript>).Through(Msg::LastMenuScript),
    Internal(Msg::FirstTool, RunOrPickTool).Through(Msg::LastTool),
    Internal(Msg::FirstToolOption, PassToolOption).Through(Msg::LastToolOption),
    Internal(Msg::ResetToolPrefs, ResetToolPrefs).Through(Msg::ResetAllToolPrefs),

    Internal(Msg::EditLayerSettings, ShowLayerSettings),
    Internal(MSG_PREFERENCES, Stopped<EditPreferences>),
    Internal(NOTIFY_KEY_BINDINGS_CHANGED, TakeNewKeyBindings),
};

// Kept apart from kCommands, so that the debug entries can be fetched on their own through
// DebugMenuCommands.
constexpr Command kDebugMenu[] = {
    LayerCommand(Msg::PrintLayer, "/Menus/Debug/PrintLayer=Print Layer", {}, nullptr, PrintLayer),
};

}  // namespace

// Outside the unnamed namespace, unlike most handlers here, so code elsewhere can call it; the
// table above uses it for EditLayerSettings.
void ShowLayerSettings(CommandContext& context) {
    MainLayerOf(context).ShowLayerSettings();
}

void EditKeyBindings(CommandContext& context) {
    // Without a shared key binding manager there is nothing to edit, and no dialog opens. The
    // editor is given the "Bindings" child of the preferences folder that does not depend on the
    // version.
    if (QK_KeyBindingManager::SharedMgr())
        (new KeyBindingEditor(context.fHost.Window(), QK_App::gApp->UnversionedPrefsDir().Child("Bindings")))
            ->DoModal();
}

// The table is a constant with static storage, so a list that refers to it stays valid for as long
// as the program runs.
CommandList MainLayerCommands() {
    return kCommands;
}

CommandList DebugMenuCommands() {
    return kDebugMenu;
}
