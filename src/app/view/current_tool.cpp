/*
 * Holds the current tool and hands it keys, deletions and widget updates, each with a fresh
 * context of the document and current edit view. Activate is the one place where the tool changes,
 * and it brings the views, status bar, tool bars and document into line. A shortcut or a one-click
 * tool goes through the main layer as a message with the tool's code instead.
 */
#include "app/view/current_tool.h"

#include "app/app_host.h"
#include "app/messages.h"
#include "app/shell/status_bar.h"
#include "app/tools/key_event.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/listed_tools.h"
#include "app/view/main_layer.h"
#include "app/view/plix_tool_view.h"
#include "app/view/plix_view.h"
#include "app/view/tool_options_view.h"
#include "app/view/viewports.h"
#include "engine/document/vexo_doc.h"
#include "engine/vexo_globals.h"
#include "gui/keys/key_names.h"

namespace {

bool IsAllowed(ToolScript& tool) {
    return !VexoGlobals::BeginnerMode || tool.IsBeginnerScript();
}

}  // namespace

bool CurrentTool::IsNamed(const char* tableName) const {
    return fTool && fTool->fTableName == tableName;
}

bool CurrentTool::IsEnabled(ToolScript& tool) const {
    ScriptInterface context(fLayer.Doc(), fLayer.CurEditView());
    return tool.IsEnabled(&context);
}

void CurrentTool::Activate(ToolScript* tool) {
    // A refused tool leaves the present one in place.
    if (tool && !IsAllowed(*tool))
        return;
    // A field that is being edited reports its value to the tool that is leaving.
    Viewports& views = fLayer.Views();
    views.FocusCurrent();
    // Drags end while the old tool is still current, also when no tool follows. Picking the same
    // tool again skips this and the ChangeTool call, but still refreshes everything below.
    if (fTool && fTool != tool && fLayer.Doc()) {
        for (PlixView* view : views.All())
            view->EndToolDrag();
    }
    // The leaving tool hears of the change only when another takes its place, not when the tool
    // becomes null.
    if (fTool && tool && fTool != tool && fLayer.Doc()) {
        ScriptInterface context(fLayer.Doc(), views.Current());
        fTool->ChangeTool(&context);
    }

    fTool = tool;
    fLayer.GetStatusBar()->SetTextLeft(tool ? tool->fDescription : QK_String());
    if (VexoDoc* doc = fLayer.Doc())
        doc->fCurrentToolName = tool ? tool->fTableName : QK_String();
    for (PlixView* view : views.All())
        view->SetCurTool(tool);
    if (PlixToolView* bars = fLayer.ToolView()) {
        bars->ShowCurrentTool(tool);
        if (bars->fOptions)
            bars->fOptions->ShowTool(tool);
    }
    // Focus returns to the view after the options are shown, so that keys go there; with no view,
    // nothing keeps it.
    if (views.Current())
        views.FocusCurrent();
    else
        fLayer.SetFocus(nullptr);
    views.Redraw();
}

void CurrentTool::ActivateByName(const char* tableName) {
    if (!fLayer.Doc())
        return;
    for (const auto& [code, tool] : ListedTools()) {
        if (tool->fTableName != tableName)
            continue;
        // A match ends the search even when the tool is refused, and the present tool stays.
        if (!IsEnabled(*tool) || !IsAllowed(*tool))
            return;
        // A one-click tool is run by its message and does not become current here.
        if (tool->fIsOneClick)
            fLayer.SendMessage(code);
        else
            Activate(tool);
        return;
    }
}

void CurrentTool::PickByShortcut(int key) {
    if (key == 0 || !fLayer.Doc())
        return;
    for (const auto& [code, tool] : ListedTools()) {
        // A disabled tool is passed over, so a later one with the same key can still be picked.
        if (tool->fKeyCode == LowerCaseKey(key) && IsEnabled(*tool)) {
            fLayer.SendMessage(code);
            return;
        }
    }
}

void CurrentTool::RememberIfDirectorView() {
    // This reads the view mode, so it has to run before the mode changes. In other modes, or
    // without a tool, the name remembered earlier stays.
    if (fTool && VexoGlobals::PlixViewMode == PLIX_VIEW_DIRECTOR)
        fDirectorToolName = fTool->fTableName;
}

void CurrentTool::RestoreForDirectorView() {
    // The tool is looked up again by name, so one that has become disabled meanwhile is not
    // brought back.
    if (!fDirectorToolName.IsEmpty())
        ActivateByName(fDirectorToolName);
}

void CurrentTool::UpdateWidgets() {
    if (!fTool)
        return;
    ScriptInterface context(fLayer.Doc(), fLayer.CurEditView());
    fTool->UpdateWidgets(&context);
}

bool CurrentTool::DeleteSelection() {
    VexoDoc* doc = fLayer.Doc();
    if (!fTool || !doc || !fLayer.CurEditView())
        return false;
    ScriptInterface context(doc, fLayer.CurEditView());
    if (!fTool->DeleteSelection(&context))
        return false;
    fLayer.SendMessage(Msg::RefreshPanels);
    return true;
}

void CurrentTool::SendKey(int key, unsigned modifiers) {
    VexoDoc* doc = fLayer.Doc();
    if (!fTool || !doc || !fLayer.CurEditView())
        return;
    ToolKeyEvent event;
    event.view = fLayer.CurEditView();
    // The string gets the key cut down to one char, while keyCode keeps the whole value: 97 gives
    // "a" and 97.
    event.key = QK_String() + static_cast<char>(key);
    event.keyCode = key;
    event.shiftKey = modifiers & MODIFIER_SHIFT;
    // Command is what scripts see as the control key.
    event.ctrlKey = modifiers & MODIFIER_COMMAND;
    event.altKey = modifiers & MODIFIER_OPTION;

    // Noted before the script runs, to tell afterwards what it changed. The layer pointer is only
    // compared, never followed, since the script may have deleted the layer.
    const VexoLayer* selected = doc->SelLayer();
    const int frame = doc->CurFrame();
    ScriptInterface context(doc, event.view);
    fTool->OnKeyDown(&context, &event);

    // The script may have closed the document, or opened another.
    fLayer.SendMessage(Msg::RefreshPanels);
    if (fLayer.Doc() && fLayer.Doc()->SelLayer() != selected)
        fLayer.SendMessage(Msg::LayersChanged);
    // Going from frame 5 to 8 sends this message; a script that returns to 5 before it ends sends
    // none.
    if (fLayer.Doc() && fLayer.Doc()->CurFrame() != frame)
        fLayer.SendMessage(Msg::FrameChanged);
}
