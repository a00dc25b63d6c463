/*
 * Lays out the layers of the current panel in the panel view, or else of the current page, with
 * settings asked for in a dialog. Both commands go through AskAndLayOut and differ only in the
 * dialog and the layout function. The group is checked before the dialog opens, and the undo step
 * is made only once the dialog is confirmed, so cancelling leaves none.
 */
#include "app/commands/arrange_params.h"
#include "app/commands/command.h"
#include "app/commands/group_layouts.h"
#include "app/commands/lock_check.h"
#include "app/commands/undoable_edit.h"
#include "app/commands/window_handlers.h"
#include "app/dialogs/grid_dialog.h"
#include "app/dialogs/scatter_dialog.h"
#include "app/messages.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

constexpr int kFewestLayers = 3;

template <class Dialog, class Params>
void AskAndLayOut(CommandContext& context, void (*layOut)(VexoDoc&, GroupLayer&, const Params&)) {
    VexoDoc* doc = context.Doc();
    const bool panelView = VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL;
    GroupLayer* group = AsGroup(panelView ? context.Panel() : context.Page());
    if (!group || group->CountLayers() < kFewestLayers || CheckIfLocked(group, true))
        return;
    // The dialog is given these before it runs and `layOut` reads them afterwards.
    Params params;
    if ((new Dialog(doc, params, panelView, context.fHost.Window()))->DoModal() != MSG_OK)
        return;

    const UndoableEdit edit(doc, UndoStep::Of(group), kRefreshPanels);
    layOut(*doc, *group, params);
    ReevaluateFromStart(*doc);
    context.fHost.SendToPane(Msg::ResetView);
}

}  // namespace

void ScatterPage(CommandContext& context) {
    AskAndLayOut<ScatterDialog>(context, ScatterLayers);
}

void GridAlignPage(CommandContext& context) {
    AskAndLayOut<GridDialog>(context, LayOutInGrid);
}
