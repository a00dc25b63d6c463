/*
 * Answers the messages that the main window receives, by way of a table that pairs a code, or a
 * range of codes, with a small handler. The handlers do little work themselves: they find the main
 * layer, the edit view, the timeline or a companion window through the context and pass the call
 * or the message on. Targets that come as pointers may be missing, and then the message is dropped
 * without a word. The starting and the emptying of the operation queue arrive here too, and bring
 * the task list up and take it away.
 */
#include "app/commands/command_table.h"
#include "app/commands/window_handlers.h"
#include "app/messages.h"
#include "app/shell/about_box.h"
#include "app/shell/alerts.h"
#include "app/shell/plix_wnd.h"
#include "app/shell/task_window.h"
#include "app/timeline/timeline_wnd.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/main_layer.h"
#include "app/view/plix_view.h"
#include "base/thread/qk_operation_queue.h"
#include "gui/window/qk_app.h"

namespace {

// The message goes on unchanged, with its code and its fields, so the main layer can tell apart
// the many codes that share this handler. PickTool uses it as well, for tools that act at once.
void HandDown(CommandContext& context) {
    context.fHost.SendToMainLayer(context.fMessage);
}

// The method is a template argument, so each instance is a plain function that fits into a table
// row.
template <void (MainLayer::*kAction)()>
void TellMainLayer(CommandContext& context) {
    // Without a main layer there is nothing to act on, and the message is dropped.
    if (MainLayer* layer = context.fHost.GetMainLayer())
        (layer->*kAction)();
}

// Needs no null test, unlike TellMainLayer, as the context gives the window by reference.
template <void (PlixWnd::*kAction)()>
void TellWindow(CommandContext& context) {
    (context.MainWindow().*kAction)();
}

template <void (CompanionWindows::*kAction)()>
void TellCompanions(CommandContext& context) {
    (context.MainWindow().Companions().*kAction)();
}

// The background is set up before the messages go out, so a redraw that they cause finds it ready.
// Both are sent even when there is no main layer.
void TakeNewColors(CommandContext& context) {
    if (MainLayer* layer = context.fHost.GetMainLayer())
        layer->InitBackground();
    context.fHost.Send(Msg::RedrawViews);
    context.fHost.Send(Msg::RefreshControls);
}

void RefreshPanels(CommandContext& context) {
    context.MainWindow().PaletteRedraw(false);
}

void FocusEditView(CommandContext& context) {
    if (PlixView* view = context.fHost.CurEditView())
        view->Focus(true);
}

// For input that belongs to the view being edited: the view gets the context's own message, not a
// copy, and handles it before this returns.
void PassToEditView(CommandContext& context) {
    if (PlixView* view = context.fHost.CurEditView())
        view->HandleMessage(&context.fMessage);
}

// Takes the same path as files dropped on the layer, with a list of one. Both rows that add a file
// end here, and without a path or a main layer nothing is added.
void AddFile(CommandContext& context) {
    MainLayer* layer = context.fHost.GetMainLayer();
    if (!layer || !context.Path())
        return;
    QK_StringList paths{context.Path()};
    layer->OnFileDrop(paths, {}, 0);
}

// The sender has to put both texts into the message under exactly these names.
void OpenSpinner(CommandContext& context) {
    const QK_Message& message = context.fMessage;
    context.MainWindow().Companions().ShowSpinner(message.GetString("winTitle"), message.GetString("winMessage"));
}

// The code itself says which key is meant. It is passed on whole, not counted from FirstNewKey as
// PickTool counts from FirstTool.
void MarkNewKey(CommandContext& context) {
    if (TimelineWnd* timeline = context.MainWindow().Companions().Timeline())
        timeline->AddKey(context.Code());
}

// The distance from FirstTool is the tool's index: FirstTool + 3 asks for Tool(3). A one-click
// tool is handed to the main layer, while any other is picked by the window. Those must not be
// handed down as well, because RunOrPickTool on that side sends them to the window.
void PickTool(CommandContext& context) {
    ScriptManager* scripts = context.fHost.Scripts();
    ToolScript* tool = scripts ? scripts->Tool(context.Code() - Msg::FirstTool) : nullptr;
    if (tool && tool->fIsOneClick)
        HandDown(context);
    else if (tool)
        context.MainWindow().PickTool(*tool);
}

// The list is placed by the progress button bar, so without a bar that is in a window it can't be
// shown.
void ShowProgress(CommandContext& context) {
    const MainLayer* layer = context.fHost.GetMainLayer();
    const QK_View* bar = layer ? layer->ProgressButtonBar() : nullptr;
    if (!bar || !bar->Window())
        return;
    TaskWindow& tasks = context.MainWindow().Tasks();
    // A job that starts is what brings the list up, so the list was not there to hear of it.
    if (tasks.AttachToWindow(bar->Window()) && context.Code() == NOTIFY_TASK_STARTED)
        tasks.HandleMessage(&context.fMessage);
    // Reached for both codes, and also when the list was attached before: the list then opens at
    // the bar's top right corner again.
    tasks.popup(bar->LayerFrame().RightTop());
}

// Undoes the attaching in ShowProgress, once the operation queue reports that it is empty.
void HideProgress(CommandContext& context) {
    context.MainWindow().Tasks().Detach();
}

void ShowAboutBox(CommandContext& context) {
    AboutBox(context.fHost.Window(), 0);
}

/// The application asks the window whether it may close.
void Quit(CommandContext&) {
    QK_App::gApp->Quit();
}

/// Codes 3118, 3119 and 3192 belong to no menu item and do no work: old menus and scripts may still send them, and
/// the window answers with this warning and changes nothing. That is the whole of these commands, and the alert's
/// words are the program's own.
void RefuseRetiredCommand(CommandContext&) {
    constexpr const char* kRetiredCommandAlert = "Not implemented!";
    Warn(kRetiredCommandAlert);
}

// Through makes one row answer a run of codes, both ends included: the retired exports 3118 and
// 3119 share a row, and 3192 has its own. Handlers that serve several codes, such as ShowProgress
// and PickTool, read the code from the context.
constexpr Command kCommands[] = {
    Command::Unlisted(Msg::RefreshControls, HandDown),
    Command::Unlisted(Msg::FrameChanged, HandDown),
    Command::Unlisted(Msg::StopPlayback, HandDown),
    Command::Unlisted(Msg::NextFrame, HandDown),
    Command::Unlisted(MSG_PREFERENCES, HandDown),
    Command::Unlisted(Msg::FirstToolOption, HandDown).Through(Msg::LastToolOption),

    Command::Unlisted(Msg::RedrawViews, TellMainLayer<&MainLayer::RedrawEditViews>),
    Command::Unlisted(Msg::LayersChanged, TellMainLayer<&MainLayer::OnLayerChange>),
    Command::Unlisted(Msg::ColorsChanged, TakeNewColors),
    Command::Unlisted(Msg::RefreshPanels, RefreshPanels),
    Command::Unlisted(Msg::FocusEditView, FocusEditView),
    Command::Unlisted(MSG_INPUT_DEVICE, PassToEditView),
    Command::Unlisted(Msg::FirstNewKey, MarkNewKey).Through(Msg::LastNewKey),
    Command::Unlisted(Msg::FirstTool, PickTool).Through(Msg::LastTool),

    Command::Unlisted(Msg::AddFile, AddFile),
    Command::Unlisted(Msg::AddLibraryFile, AddFile),
    Command::Unlisted(Msg::AutosaveTick, TellWindow<&PlixWnd::AutosaveIfSafe>),
    Command::Unlisted(Msg::RunDelayedScript, TellWindow<&PlixWnd::RunDelayedScript>),

    Command::Unlisted(Msg::OpenSpinner, OpenSpinner),
    Command::Unlisted(Msg::CloseSpinner, TellCompanions<&CompanionWindows::CloseSpinner>),
    Command::Unlisted(Msg::ToggleSecondaryWindows, TellCompanions<&CompanionWindows::ToggleAll>),
    Command::Unlisted(Msg::ShowProgress, ShowProgress),
    Command::Unlisted(NOTIFY_TASK_STARTED, ShowProgress),
    Command::Unlisted(kNotifyOperationQueueEmpty, HideProgress),
    Command::Unlisted(MSG_ABOUT, ShowAboutBox),
    Command::Unlisted(MSG_QUIT, Quit),

    Command::Unlisted(Msg::QuickStart, OpenManual),
    Command::Unlisted(Msg::ContentStore, OpenSupportLink),
    Command::Unlisted(Msg::ShowContentFolder, OpenContentFolder),
    Command::Unlisted(Msg::OpenProjectResources, OpenContentFolder),
    Command::Unlisted(Msg::RetiredExport1, RefuseRetiredCommand).Through(Msg::RetiredExport2),
    Command::Unlisted(Msg::RetiredUpload, RefuseRetiredCommand),
};

}  // namespace

// The array has static storage, so a list that refers to it stays valid after the return.
CommandList MainWindowCommands() {
    return kCommands;
}
