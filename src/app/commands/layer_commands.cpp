/*
 * Applies lock, motion assist, visibility and 3D arrangement commands to the selected layers, and
 * unlocks the current page as a whole. Each handler leaves early when it has nothing to act on, so
 * that no undo step is made. Otherwise it creates an UndoableEdit before the first change and
 * keeps it until it returns, which puts all the changes into one step.
 */
#include "app/commands/command.h"
#include "app/commands/lock_check.h"
#include "app/commands/undoable_edit.h"
#include "app/commands/window_handlers.h"
#include "app/messages.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"

namespace {

/// Changes each selected layer, in one undo step that leaves their children out.
template <class Change>
void ChangeSelectedLayers(CommandContext& context, unsigned refresh, Change change) {
    VexoDoc* doc = context.Doc();
    if (!context.SelLayer())
        return;
    const UndoableEdit edit(doc, UndoStep::OfSelectedLayersAlone(), refresh);
    for (VexoLayer* layer : doc->SelectedLayers())
        change(layer);
}

}  // namespace

void SetSelectionLocked(CommandContext& context) {
    const bool lock = context.Code() == Msg::Lock;
    ChangeSelectedLayers(context, kRefreshPanels, [lock](VexoLayer* layer) { layer->SetLocked(lock); });
}

void UnlockAll(CommandContext& context) {
    GroupLayer* page = AsGroup(context.Page());
    if (!page)
        return;
    // The step covers the page with its contents, since the children change too.
    const UndoableEdit edit(context.Doc(), UndoStep::Of(page), kRefreshPanels);
    page->SetLocked(false);
    page->UnlockAllChildren();
}

void ToggleMotionAssist(CommandContext& context) {
    ChangeSelectedLayers(context, kRefreshNothing, [](VexoLayer* layer) {
        // Each layer is switched from its own state, so a mixed selection stays mixed, with the
        // roles swapped.
        PlixUtils::SetKeyframeSynchronization(layer, !PlixUtils::IsKeyframeSynchronizationOn(layer));
    });
}

void ToggleSelectionVisibility(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    if (!doc)
        return;
    std::vector<VexoLayer*> layers = doc->SelectedLayers();
    // Locked layers are taken out, with an alert or a beep, and the others are still toggled. No
    // undo step is made if none remain.
    std::erase_if(layers, [](const VexoLayer* layer) { return CheckIfLocked(layer, true); });
    if (layers.empty())
        return;
    const UndoableEdit edit(doc, UndoStep::OfSelectedLayersAlone(), kAfterKeyChange);
    for (VexoLayer* layer : layers)
        layer->fVisibility.SetValue(layer->CurFrame(), !layer->fVisibility.GetValue(layer->CurFrame()));
}

void ArrangeSelectionIn3D(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    if (!PlixUtils::IsPlixDocument(doc) || doc->CountSelectedLayers() < 3)
        return;
    const UndoableEdit edit(doc, UndoStep::Of(doc->Layer(0)), kRefreshViews);
    PlixUtils::ArrangeSelectionIn3D(doc);
}
