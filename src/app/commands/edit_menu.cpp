#include <algorithm>

#include "app/commands/command_conditions.h"
#include "app/commands/command_table.h"
#include "app/commands/delete_layer.h"
#include "app/commands/layer_clipboard.h"
#include "app/commands/lock_check.h"
#include "app/commands/main_layer_handlers.h"
#include "app/commands/undoable_edit.h"
#include "app/view/playback.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/story/plix_utils.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_view.h"

namespace {

/// A tool in the middle of a drag holds the objects of its layer, which a step would replace under it. A drag in the
/// timeline records its step at its first move: what it changed after a step back would have no step of its own.
bool IsDragging(AppHost& host) {
    const MainLayer* layer = host.GetMainLayer();
    return (layer && layer->IsToolDragging()) || host.IsTimelineDragging();
}

bool CanUndo(AppHost& host) {
    return host.Doc() && host.Doc()->IsUndoable() && !IsDragging(host);
}

bool CanRedo(AppHost& host) {
    return host.Doc() && host.Doc()->IsRedoable() && !IsDragging(host);
}

bool CanCopy(AppHost& host) {
    return host.IsCopyable();
}

bool CanPaste(AppHost& host) {
    return host.IsPasteable();
}

/// A step brings back the selection of the moment it was recorded, which may lie on a page other than the one it
/// shows now; the views would then draw that page under the other's tab, and edits would go to it.
void KeepSelectionOnCurrentPage(VexoDoc& doc) {
    VexoLayer* page = PlixUtils::CurrentPage(&doc);
    const VexoLayer* holder = PlixUtils::ParentPage(doc.SelLayer());
    if (page && holder && holder != page)
        doc.SetSelLayer(page);
}

template <CommandTest kIsPossible, void (VexoDoc::*kStep)()>
void StepInHistory(CommandContext& context) {
    if (!kIsPossible(context.fHost))
        return;
    MainLayer& layer = MainLayerOf(context);
    layer.Player().Sound().RemoveTracks();
    layer.SetFocus(nullptr);
    (context.Doc()->*kStep)();
    KeepSelectionOnCurrentPage(*context.Doc());
    context.fHost.UpdatePageTabs();
    RefreshAfterEdit(context.Doc(), kRefreshSelection | kRefreshPanels);
}

/// While a text is being edited, the clipboard commands are its own.
bool GoesToTextField(int key) {
    if (!gFocusedTextControl)
        return false;
    gFocusedTextControl->OnKeyDown(key, MODIFIER_COMMAND, key);
    return true;
}

void Copy(CommandContext& context) {
    if (GoesToTextField('c') || !context.Doc())
        return;
    MainLayerOf(context).Clipboard().CopySelection(*context.Doc());
    RefreshAfterEdit(context.Doc(), kRefreshViews | kRefreshControls);
}

void Cut(CommandContext& context) {
    if (GoesToTextField('x') || !CanCopy(context.fHost))
        return;
    MainLayerOf(context).Clipboard().CopySelection(*context.Doc());
    context.fHost.SendToPane(Msg::Clear);
}

void Paste(CommandContext& context) {
    if (!GoesToTextField('v') && context.Doc())
        MainLayerOf(context).Clipboard().Paste(*context.Doc());
}

/// A selected layer that is locked stays, and so does a group that it lies in, and a panel's shape.
void DeleteUnlockedSelection(VexoDoc& doc) {
    std::vector<VexoLayer*> locked = doc.SelectedLayers();
    std::vector<VexoLayer*> doomed = locked;
    std::erase_if(locked, [](const VexoLayer* layer) { return !CheckIfLocked(layer, false); });
    bool keepsShape = false;
    std::erase_if(doomed, [&locked, &keepsShape](const VexoLayer* layer) {
        if (IsPanelShape(*layer)) {
            keepsShape = true;
            return true;
        }
        return PlixUtils::IsPage(layer) || std::ranges::any_of(locked, [layer](const VexoLayer* kept) {
                   return kept == layer || layer->IsMyChild(kept);
               });
    });
    if (doomed.empty())
        return;
    if (!locked.empty() || keepsShape) {
        for (VexoLayer* layer : doomed)
            doc.SetSelLayer(layer, layer != doomed.front(), false);
    }
    DeleteSelectedLayers(doc);
}

void Clear(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    if (PlixUtils::DeleteSelectedKeys(doc)) {
        RefreshAfterEdit(doc, kRefreshFrame | kRefreshSelection | kRefreshPanels);
        return;
    }
    VexoLayer* layer = context.SelLayer();
    const bool isPage = PlixUtils::IsPage(layer);
    // A shape selected with other layers stays behind while they go, whichever of them was picked last.
    const bool several = layer && doc->CountSelectedLayers() >= 2;
    if (!layer || layer == PlixUtils::PageSwitch(doc) || (isPage && PlixUtils::CountPages(doc) == 1) ||
        (IsPanelShape(*layer) && !several) || CheckIfLocked(layer, true))
        return;

    if (isPage)
        DeletePageFromDocument(*doc, *layer);
    else if (!several)
        DeleteLayerFromDocument(*doc, *layer);
    else
        DeleteUnlockedSelection(*doc);
    RefreshAfterEdit(doc, kAfterAddOrRemove);
}

/// In a number field, as in a text field, Select All selects its text.
void SelectAll(CommandContext& context) {
    if (GoesToTextField('a') || !context.Doc())
        return;
    PlixUtils::SelectAll(context.Doc());
    RefreshAfterEdit(context.Doc(), kRefreshSelection | kRefreshPanels);
}

constexpr Command kEditMenu[] = {
    LayerCommand(Msg::Undo, "/Menus/Edit/Undo=Undo", Shortcut::Command('Z'), CanUndo,
                 Stopped<StepInHistory<CanUndo, &VexoDoc::Undo>>),
    LayerCommand(Msg::Redo, "/Menus/Edit/Redo=Redo", Shortcut::CommandShift('Z'), CanRedo,
                 Stopped<StepInHistory<CanRedo, &VexoDoc::Redo>>),
    kSeparator,
    LayerCommand(Msg::Cut, "/Menus/Edit/Cut=Cut", Shortcut::Command('X'), CanCopy, Stopped<Cut>),
    LayerCommand(Msg::Copy, "/Menus/Edit/Copy=Copy", Shortcut::Command('C'), CanCopy, Stopped<Copy>),
    LayerCommand(Msg::Paste, "/Menus/Edit/Paste=Paste", Shortcut::Command('V'), CanPaste, Stopped<Paste>),
    LayerCommand(Msg::Clear, "/Menus/Edit/Clear=Clear", {}, HasDocument, Stopped<Clear>),
    kSeparator,
    LayerCommand(Msg::SelectAll, "/Menus/Edit/SelectAll=Select All", Shortcut::Command('A'), HasDocument,
                 Stopped<SelectAll>),
    kSeparator,
    {MSG_PREFERENCES, "/Menus/Application/Preferences=Preferences...", Shortcut::Command(',')},
};

}  // namespace

CommandList EditMenuCommands() {
    return kEditMenu;
}
