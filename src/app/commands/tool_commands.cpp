/*
 * Runs menu scripts and one-click tools, picks the other tools and looks after their options, on
 * behalf of the main layer. A script works through a ScriptInterface made for that one run from
 * the document and the edit view. Tool options are first saved into the application's preferences
 * and then kept at once. Reloading tools and brushes is the one long sequence here, and its order
 * matters.
 */
#include <vector>

#include "app/commands/main_layer_handlers.h"
#include "app/commands/undoable_edit.h"
#include "app/shell/kept_settings.h"
#include "app/shell/plix.h"
#include "app/tools/menu_script.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/script_prefs.h"
#include "app/tools/tool_script.h"
#include "app/view/current_tool.h"
#include "app/view/listed_tools.h"
#include "app/view/plix_tool_view.h"
#include "app/view/plix_view.h"
#include "app/view/viewports.h"
#include "base/message/qk_message.h"
#include "engine/vexo_globals.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/toolkit_hooks.h"

// A script may close the document or open another, so each of these asks for the document again after running one.

namespace {

// Relies on RunOrPickTool, which has already made sure of the tool and the document; the tool is
// not tested again.
void RunOneClickTool(CommandContext& context) {
    ScriptInterface scriptInterface(context.Doc(), context.fHost.CurEditView());
    ToolForCode(context.Code())->Run(&scriptInterface);
    RefreshAfterEdit(context.Doc(), kAfterValueChange);
}

/// The options of the drawing tools live in the settings, and a script's tool keeps its own there: they are written
/// at once, as a crash leaves no moment to write them at the end. A slider being dragged writes them at its release.
void KeepToolOptions(CommandContext& context, const std::vector<ToolScript*>& tools) {
    QK_App* app = QK_App::gApp;
    if (!app)
        return;
    if (const QK_Wnd* window = MainLayerOf(context).Window(); window && window->IsMouseDragging())
        return;
    ScriptPrefs prefs(app->Prefs());
    // The tools must save into the preferences first, or KeepSettingsNow would keep the old
    // values.
    for (ToolScript* tool : tools)
        tool->SavePrefs(&prefs);
    KeepSettingsNow();
}

}  // namespace

// The script's index is the distance from the first code: FirstMenuScript + 2 runs
// MenuScriptAt(2). The refresh also works the current frame out again, which the one after a
// one-click tool does not.
void RunMenuScript(CommandContext& context) {
    const ScriptManager* scripts = context.fHost.Scripts();
    MenuScript* script = scripts ? scripts->MenuScriptAt(context.Code() - Msg::FirstMenuScript) : nullptr;
    if (!script || !context.Doc())
        return;
    ScriptInterface scriptInterface(context.Doc(), context.fHost.CurEditView());
    script->Run(&scriptInterface);
    RefreshAfterEdit(context.Doc(), kAfterKeyChange);
}

void RunOrPickTool(CommandContext& context) {
    const ToolScript* tool = ToolForCode(context.Code());
    if (!tool || !context.Doc())
        return;
    // A one-click tool does its work now and never becomes the current tool. Playback is stopped
    // first.
    if (tool->fIsOneClick) {
        Stopped<RunOneClickTool>(context);
        return;
    }
    // The window remembers the tool for the next document.
    MainLayerOf(context).TellToolBars(context.Code());
    context.fHost.SendToWindow(context.fMessage);
}

// The message's code is the option, and the current tool decides what it means. Saving comes after
// the tool has handled it, so the new value is the one kept.
void PassToolOption(CommandContext& context) {
    ToolScript* tool = MainLayerOf(context).CurTool();
    PlixView* view = context.fHost.CurEditView();
    if (!tool || !view || !context.Doc())
        return;
    ScriptInterface scriptInterface(context.Doc(), view);
    tool->HandleMessage(&scriptInterface, view, context.Code());
    KeepToolOptions(context, {tool});
    context.fHost.Send(Msg::RedrawViews);
}

// One code resets each listed tool, the other just the current one, and that only if it is among
// the listed tools. The widgets are updated after the loop so that they show the reset values.
void ResetToolPrefs(CommandContext& context) {
    CurrentTool& current = MainLayerOf(context).Tool();
    std::vector<ToolScript*> reset;
    for (const auto& [code, tool] : ListedTools()) {
        if (context.Code() == Msg::ResetAllToolPrefs || tool == current.Get()) {
            tool->ResetPrefs();
            reset.push_back(tool);
        }
    }
    current.UpdateWidgets();
    KeepToolOptions(context, reset);
}

// Two codes share this handler: CyclePanelTools goes forward, the other one backward.
void CycleToolPanel(CommandContext& context) {
    QK_Message message(Msg::CycleToolBar);
    message.Set("Forward", context.Code() == Msg::CyclePanelTools);
    if (PlixToolView* tools = MainLayerOf(context).ToolView())
        tools->HandleMessageIsolated(&message);
}

void ReloadToolsAndBrushes(CommandContext& context) {
    MainLayer& layer = MainLayerOf(context);
    // The flags are put aside and brush drawing is switched off everywhere before the brushes are
    // released, so that a redraw in between doesn't reach for brushes that are gone.
    const int qualityFlags = VexoGlobals::QualityFlags;
    std::vector<int> viewFlags;
    VexoGlobals::QualityFlags &= ~(LDQ_BRUSHES | LDQ_SHAPE_EFFECTS);
    for (PlixView* view : layer.Views().All()) {
        viewFlags.push_back(view->QualityFlags());
        view->SetQualityFlags(view->QualityFlags() & ~LDQ_BRUSHES);
    }

    // Tools come from the scripts, so the current one is let go before these are reloaded.
    layer.ActivateTool(nullptr);
    if (gToolkitHooks.closeScriptConsole)
        gToolkitHooks.closeScriptConsole();
    if (ScriptManager* scripts = context.fHost.Scripts())
        scripts->ReloadScripts();
    Plix::ReleaseBrushes();
    Plix::LoadBrushes();

    // There are brushes to draw with again.
    VexoGlobals::QualityFlags = qualityFlags;
    // Flags are matched to views by position, so views must not be reordered in between. The loop
    // ends at the shorter side: with three saved values and two views left, the third is ignored.
    for (int index = 0; index < std::ssize(viewFlags) && layer.Viewport(index); ++index)
        layer.Viewport(index)->SetQualityFlags(viewFlags[index]);
    layer.RedrawEditViews();
    layer.Disenable();
    if (Plix* app = Plix::PlixApp())
        app->LoadCustomKeyBindings();
}
