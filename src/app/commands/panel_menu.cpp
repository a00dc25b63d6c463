/*
 * Provides the Panel menu and the edits behind it: adding, copying, deleting, arranging and
 * fitting panels, and inserting text. Adding and changing go through an UndoableEdit, which checks
 * the lock, records the undo step before the change and refreshes when it goes out of scope.
 * DeletePanel and InsertText check the lock and call for the refresh themselves. The tests in the
 * table grey items out, and several handlers test again before they touch the document.
 */
#include "app/commands/command_conditions.h"
#include "app/commands/command_table.h"
#include "app/commands/delete_layer.h"
#include "app/commands/lock_check.h"
#include "app/commands/undoable_edit.h"
#include "app/dialogs/text_dlog.h"
#include "app/messages.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

// In document units.
constexpr float kNewPanelWidth = 2;
constexpr float kNewPanelHeight = 1.5f;

// True while InsertText has its dialog up, so that a second call in that time returns at once.
bool gInsertingText = false;

// The page is what must be unlocked and what the undo step holds, because the new panel becomes
// part of it. If makePanel gives null, the selection stays as it was, but the step is already
// recorded and the refresh still follows.
template <class MakePanel>
void AddPanelWith(CommandContext& context, MakePanel makePanel) {
    VexoDoc* doc = context.Doc();
    VexoLayer* page = context.Page();
    const UndoableEdit edit(doc, page, kAfterAddOrRemove);
    if (!edit)
        return;
    if (VexoLayer* panel = makePanel(doc, page))
        doc->SetSelLayer(panel);
    // Sent while the edit is still in scope, so the refresh comes after it.
    if (VexoGlobals::PlixViewMode != PLIX_VIEW_DIRECTOR)
        context.fHost.SendToPane(Msg::DirectorView);
}

void NewPanel(CommandContext& context) {
    AddPanelWith(context, [](VexoDoc* doc, VexoLayer* page) {
        VexoLayer* panel = PlixUtils::AddPanel(page, kNewPanelWidth, kNewPanelHeight, true);
        // The offset is the current frame negated: a panel added at frame 40 gets -40, and one
        // added at frame 0 gets no shift.
        if (panel)
            panel->SetTimingOffset(-doc->CurFrame());
        return panel;
    });
}

// There must be a current panel to copy. The lock that counts is still the page's, which
// AddPanelWith checks.
void DuplicatePanel(CommandContext& context) {
    if (!context.Panel())
        return;
    AddPanelWith(context, [](VexoDoc* doc, VexoLayer* page) {
        return PlixUtils::DuplicatePanel(doc, page, PlixUtils::CurrentPanelID(doc), true);
    });
}

// Deleting takes the panel itself: with a layer inside it selected, the item would do nothing.
bool HasPanelSelected(AppHost& host) {
    return host.Doc() && PlixUtils::IsPanel(host.Doc()->SelLayer());
}

// Works on the selected layer, not on the panel around it, in keeping with HasPanelSelected. The
// lock is checked last, so the user hears of it only when a panel is really selected.
void DeletePanel(CommandContext& context) {
    VexoLayer* panel = context.SelLayer();
    if (!PlixUtils::IsPanel(panel) || CheckIfLocked(panel, true))
        return;
    DeleteLayerFromDocument(*context.Doc(), *panel);
    RefreshAfterEdit(context.Doc(), kAfterAddOrRemove);
}

/// Arranging and flattening give the panel's layers new depths, where flattened ones are level: those sorted by depth
/// are stacked as a render of the story stacks them there.
template <void (*kChange)(VexoLayer* panel)>
void ChangePanel(CommandContext& context) {
    // The undo step holds the panel with all its layers, so undo brings back whatever the change
    // did to them. Without a panel the edit is false and nothing is recorded.
    const UndoableEdit edit(context.Doc(), context.Panel(), kRefreshFrame | kRefreshViews);
    if (edit)
        kChange(context.Panel());
}

// Spreading needs two layers besides the panel shape; with fewer the menu item is greyed out.
bool HasPanelToArrange(AppHost& host) {
    return HasPanel(host) && PlixUtils::PanelContents(PlixUtils::CurrentPanel(host.Doc())).size() >= 2;
}

// Counts again before the edit begins, so a panel with a single layer gets no undo step and
// doesn't make the document dirty.
void ArrangePanelIn3D(CommandContext& context) {
    if (PlixUtils::PanelContents(context.Panel()).size() >= 2)
        ChangePanel<PlixUtils::ArrangePanelIn3D>(context);
}

// The target serves for the lock check alone: the panel if there is one, otherwise the page. With
// neither, no dialog opens.
void InsertText(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    VexoLayer* target = context.Panel() ? context.Panel() : context.Page();
    if (!target || CheckIfLocked(target, true) || gInsertingText)
        return;
    context.fHost.DismissLayerSettings();

    // Clears the flag again on each way out, cancelling included.
    const ScopedValue inserting(gInsertingText, true);
    if ((new TextDlog(doc, context.fHost.Window(), true, false))->DoModal() != MSG_OK)
        return;
    if (VexoLayer* text = PlixUtils::AddTextLayer(doc, &VexoGlobals::InsertText))
        doc->SetSelLayer(text);
    RefreshAfterEdit(doc, kRefreshSelection | kAfterValueChange);
}

// Fitting needs a selection apart from the panel's own shape, so a selection that contains the
// panel turns the item off.
bool CanFitToSelection(AppHost& host) {
    const VexoLayer* panel = PlixUtils::CurrentPanel(host.Doc());
    return VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL && panel && !panel->IsLocked() &&
           !PlixUtils::SelectionContainsPanel(panel);
}

constexpr Command kPanelMenu[] = {
    {Msg::NewPanel, "/Menus/Panel/NewPanel=New Panel", Shortcut::CommandShift('N'), HasPage, NewPanel},
    {Msg::DeletePanel, "/Menus/Panel/DeletePanel=Delete Panel", {}, HasPanelSelected, DeletePanel},
    {Msg::DuplicatePanel, "/Menus/Panel/DuplicatePanel=Duplicate Panel", {}, HasPanel, DuplicatePanel},
    kSeparator,
    {Msg::ArrangePanelIn3D, "/Menus/Panel/ArrangeIn3D=Arrange In 3D", {}, HasPanelToArrange, ArrangePanelIn3D},
    {Msg::FlattenPanel, "/Menus/Panel/FlattenPanel=Flatten Panel", {}, HasPanel, ChangePanel<PlixUtils::FlattenPanel>},
    {Msg::FitPanelToSelection,
     "/Menus/Panel/FitToSelection=Fit Panel to Selection",
     {},
     CanFitToSelection,
     ChangePanel<PlixUtils::FitPanelToSelection>},
    kSeparator,
    {Msg::InsertText, "/Menus/Panel/InsertText=Insert Text...", Shortcut::Command('T'), HasDocument, InsertText},
};

}  // namespace

CommandList PanelMenuCommands() {
    return kPanelMenu;
}
