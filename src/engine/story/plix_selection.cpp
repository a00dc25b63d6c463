#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

bool InPanelView() {
    return VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL;
}

/// The panel or page that the user is looking at, or null.
VexoLayer* ViewedGroup(const VexoDoc* doc) {
    return InPanelView() ? PlixUtils::CurrentPanel(doc) : PlixUtils::CurrentPage(doc);
}

/// A panel's contents, or a page's panels and then its floaters.
std::vector<VexoLayer*> ViewedLayers(const VexoDoc* doc) {
    const VexoLayer* group = ViewedGroup(doc);
    if (InPanelView())
        return PlixUtils::PanelContents(group);
    std::vector<VexoLayer*> layers = PlixUtils::Panels(group);
    std::ranges::copy(PlixUtils::Floaters(group), std::back_inserter(layers));
    return layers;
}

// Counting builds the summaries that the selection is read from.

bool HasSelectedKeys(VexoLayer* layer) {
    return layer->CountLayerKeys() > 0 && layer->CountSelectedLayerKeys() > 0;
}

bool HasSelectedCameraKeys(VexoDoc& doc) {
    return PlixUtils::CurrentPage(&doc) && doc.CountCameraKeys() > 0 && doc.CountSelectedCameraKeys() > 0;
}

}  // namespace

void PlixUtils::SelectAll(VexoDoc* doc) {
    const std::vector<VexoLayer*> layers = ViewedLayers(doc);
    if (!IsPlixDocument(doc) || layers.empty())
        return;
    doc->SetSelLayer(layers.front());
    for (VexoLayer* layer : layers)
        layer->SetSecondarySelection(true);
}

void PlixUtils::DeselectAllKeys(VexoDoc* doc) {
    if (!IsPlixDocument(doc))
        return;
    doc->DeselectAllCameraKeys();
    if (const VexoLayer* group = ViewedGroup(doc)) {
        for (const auto& child : group->Children())
            child->DeselectAllLayerKeys();
    }
}

bool PlixUtils::DeleteSelectedKeys(VexoDoc* doc) {
    const std::vector<VexoLayer*> layers = ViewedLayers(doc);
    if (!IsPlixDocument(doc) || !(HasSelectedCameraKeys(*doc) || std::ranges::any_of(layers, HasSelectedKeys)))
        return false;
    VexoLayer* group = ViewedGroup(doc);
    doc->SetDirty();
    doc->PrepUndo(group);
    if (!group)
        return true;

    // A locked panel protects its contents but not the camera, which is the page's.
    if (InPanelView() || !group->IsLocked())
        doc->DeleteSelectedCameraKeys();
    for (VexoLayer* layer : layers) {
        if (!group->IsLocked() && (InPanelView() || !layer->IsLocked()))
            layer->DeleteSelectedLayerKeys();
    }
    return true;
}
