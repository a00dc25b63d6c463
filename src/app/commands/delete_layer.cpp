#include "app/commands/delete_layer.h"

#include <algorithm>

#include "app/app_host.h"
#include "app/commands/undoable_edit.h"
#include "app/messages.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"

namespace {

/// A group sorted by depth sorts what is left from its stacking order once a layer goes, so the frame is reached
/// again as a render of the story reaches it.
constexpr unsigned kAfterDeletion = kRefreshFrame | kAfterValueChange;

}  // namespace

void ResetParticles(VexoDoc& doc, VexoLayer* group) {
    if (!group || group->LayerType() != LT_PARTICLE)
        return;
    group->SetCurFrame(0);
    if (doc.CurFrame() != 0)
        group->SetCurFrame(doc.CurFrame());
}

bool IsPanelShape(const VexoLayer& layer) {
    return PlixUtils::IsLayerPanelMask(layer.Parent(), &layer);
}

void DeleteLayerFromDocument(VexoDoc& doc, VexoLayer& layer) {
    if (IsPanelShape(layer))
        return;
    const UndoableEdit edit(&doc, UndoStep::Of(layer.Parent()), kAfterDeletion);
    RemoveLayerFromDocument(doc, layer);
}

void DeletePageFromDocument(VexoDoc& doc, VexoLayer& page) {
    const int index = AsGroup(page.Parent())->LayerID(&page);
    {
        // The step is taken while the page is still the one shown, so that undoing it shows that page again, with the
        // camera moves that the document holds for it.
        const UndoableEdit edit(&doc, UndoStep::Of(page.Parent()), kAfterDeletion);
        PlixUtils::SetCurrentPage(&doc, index > 0 ? index - 1 : index + 1);
        RemoveLayerFromDocument(doc, page);
    }
    // The neighbour opens at its first frame: the frame field and the ruler must not go on showing the old one.
    AppHost::Current().SendToPane(Msg::FrameChanged);
}

void RemoveLayerFromDocument(VexoDoc& doc, VexoLayer& layer) {
    GroupLayer* parent = AsGroup(layer.Parent());
    if (IsPanelShape(layer) || (!parent && doc.CountLayers() == 1))
        return;

    const int below = std::max((parent ? parent->LayerID(&layer) : doc.LayerID(&layer)) - 1, 0);
    std::unique_ptr<VexoLayer> removed = parent ? parent->RemoveLayer(&layer, true) : doc.RemoveLayer(&layer, true);
    ResetParticles(doc, parent);
    const LayerSpan siblings = parent ? parent->Children() : doc.Layers();
    doc.SetSelLayer(siblings.empty() ? parent : siblings[below].get());

    AppHost::Current().UpdateSoundMixer();
    removed.reset();
    AppHost::Current().UpdatePageTabs();
}

void DeleteSelectedLayers(VexoDoc& doc) {
    const std::vector<VexoLayer*> selected = doc.SelectedLayers();
    if (selected.size() == 1)
        DeleteLayerFromDocument(doc, *selected.front());
    VexoLayer* page = PlixUtils::CurrentPage(&doc);
    if (selected.size() < 2 || !page)
        return;

    std::vector<VexoLayer*> doomed = selected;
    std::erase_if(doomed, [&doc](const VexoLayer* layer) {
        return layer == doc.Layer(0) || PlixUtils::IsPage(layer) || IsPanelShape(*layer);
    });
    const bool allInPage =
        std::ranges::all_of(doomed, [page](const VexoLayer* layer) { return page->IsMyChild(layer); });
    VexoLayer* panel = PlixUtils::CurrentPanel(&doc);
    const UndoableEdit edit(&doc, UndoStep::Of(allInPage ? page : nullptr), kAfterDeletion);

    std::vector<std::unique_ptr<VexoLayer>> removed;
    for (VexoLayer* layer : doomed) {
        // It has gone with its group.
        if (!doc.IsLayerValid(layer))
            continue;
        GroupLayer* parent = AsGroup(layer->Parent());
        removed.push_back(parent ? parent->RemoveLayer(layer, true) : doc.RemoveLayer(layer, true));
        ResetParticles(doc, parent);
    }
    doc.SetSelLayer(panel && doc.IsLayerValid(panel) ? panel : page);
    AppHost::Current().UpdateSoundMixer();
}
