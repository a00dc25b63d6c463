/*
 * Adds, duplicates and deletes the pages of a story. The first two differ only in how the page is
 * made and share the steps around it; each successful command leaves the document at frame 0.
 */
#include "app/commands/command.h"
#include "app/commands/delete_layer.h"
#include "app/commands/lock_check.h"
#include "app/commands/undoable_edit.h"
#include "app/commands/window_handlers.h"
#include "app/messages.h"
#include "engine/document/vexo_doc.h"
#include "engine/story/plix_utils.h"

namespace {

template <class MakePage>
void AddPageWith(CommandContext& context, MakePage makePage) {
    VexoDoc* doc = context.Doc();
    if (!PlixUtils::IsPlixDocument(doc))
        return;
    // A new page lies outside the existing ones, so the step holds the document's first layer with
    // all that is in it. This form of the edit checks no lock.
    const UndoableEdit edit(doc, UndoStep::Of(doc->Layer(0)), kAfterAddOrRemove);
    if (VexoLayer* page = makePage(doc))
        doc->SetSelLayer(page);
    // These three run even if no page was made.
    doc->SetCurFrame(0);
    context.fHost.UpdatePageTabs();
    context.fHost.SendToPane(Msg::DirectorView);
}

}  // namespace

void AddScene(CommandContext& context) {
    AddPageWith(context, [](VexoDoc* doc) { return PlixUtils::AddPage(doc); });
}

void DuplicateScene(CommandContext& context) {
    AddPageWith(context, [](VexoDoc* doc) { return PlixUtils::DuplicatePage(doc, PlixUtils::CurrentPageID(doc)); });
}

void DeleteScene(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    VexoLayer* page = context.Page();
    // The last page can't be deleted.
    if (!page || PlixUtils::CountPages(doc) == 1 || CheckIfLocked(page, true))
        return;
    DeletePageFromDocument(*doc, *page);
    doc->SetCurFrame(0);
    RefreshAfterEdit(doc, kAfterAddOrRemove);
}
