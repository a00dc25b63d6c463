/*
 * Keeps the selection in two forms: fSelLayer, the main layer, and a secondary flag on each
 * selected layer. fSelectedLayers is a list made from those flags by CountSelectedLayers, and it
 * goes stale when a flag changes. Call that method before reading layers by index with
 * GetSelectedLayer; SelectedLayers does so itself.
 */
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/switch/switch_layer.h"

void VexoDoc::SetSelLayer(VexoLayer* layer, bool add, bool toggle) {
    if (!layer)
        return;
    if (!add) {
        ClearSecondarySelection();
    } else if (toggle && layer->SecondarySelection() && (layer != fSelLayer || CountSelectedLayers() > 1)) {
        // The count in the condition has just rebuilt the list with at least two entries. If it is
        // A, B and A is toggled off, B becomes the main layer.
        if (layer == fSelLayer)
            fSelLayer = fSelectedLayers[fSelectedLayers[0] == layer ? 1 : 0];
        layer->SetSecondarySelection(false);
        return;
    }
    // Must run while fSelLayer still holds the old layer, which it compares with the new one.
    LeaveActionFor(*layer);
    fSelLayer = layer;
    layer->SetSecondarySelection(true);
}

/// Editing an action goes on only while the selection stays among layers that are in that action.
void VexoDoc::LeaveActionFor(VexoLayer& newSelection) {
    // The old layer may have left the document, so the pointer is checked before use.
    VexoLayer* oldSelection = IsLayerValid(fSelLayer) ? fSelLayer : nullptr;
    if (oldSelection && QK_String(oldSelection->CurrentPose()) == newSelection.CurrentPose())
        return;
    fCurrentDocPose = "";
    // Both layers drop the action and are set to the current frame again, so neither keeps showing
    // the action's values.
    for (VexoLayer* layer : {oldSelection, &newSelection}) {
        if (layer) {
            layer->ActivatePose(nullptr, true);
            layer->SetCurFrame(fCurFrame);
        }
    }
}

void VexoDoc::ClearSecondarySelection(GroupLayer* group) {
    ForEachLayer(LayersIn(group), [](VexoLayer& layer) { layer.SetSecondarySelection(false); });
}

// A null group rebuilds the list and returns the count. Any other group only appends its selected
// layers and returns -1.
int VexoDoc::CountSelectedLayers(GroupLayer* group) {
    if (!group)
        fSelectedLayers.clear();
    ForEachLayer(LayersIn(group), [this](VexoLayer& layer) {
        if (layer.SecondarySelection())
            fSelectedLayers.push_back(&layer);
    });
    if (group)
        return -1;
    if (fSelectedLayers.size() > 1)
        return int(fSelectedLayers.size());
    // One flagged layer or none gives the same answer, which depends on fSelLayer alone.
    return fSelLayer ? 1 : 0;
}

VexoLayer* VexoDoc::GetSelectedLayer(int index) const {
    // With at most one entry, the index is ignored and the main layer is returned, which may be
    // null.
    if (fSelectedLayers.size() <= 1)
        return fSelLayer;
    return index >= 0 && index < int(fSelectedLayers.size()) ? fSelectedLayers[index] : nullptr;
}

std::vector<VexoLayer*> VexoDoc::SelectedLayers() {
    const int count = CountSelectedLayers();
    return count > 1 ? fSelectedLayers : std::vector<VexoLayer*>(count, fSelLayer);
}

bool VexoDoc::IsLayerInSelectedSet(const VexoLayer* layer) const {
    // Climbs through the parents, so a layer inside a selected group counts as selected.
    while (layer && layer != fSelLayer && !layer->SecondarySelection())
        layer = layer->Parent();
    return layer != nullptr;
}

VexoLayer* VexoDoc::SelLayerTopmostAncestor() const {
    VexoLayer* layer = fSelLayer;
    while (layer && layer->Parent())
        layer = layer->Parent();
    return layer;
}

VexoLayer* VexoDoc::DrawingLayer() const {
    if (!fSelLayer || fSelLayer->LayerType() != LT_SWITCH)
        return fSelLayer;
    auto& selected = static_cast<SwitchLayer&>(*fSelLayer);
    // Only a frame-by-frame switch hands drawing to its active child; if there is none at this
    // frame, the switch itself is returned.
    VexoLayer* drawing = selected.IsFBFLayer() ? selected.ActiveChild(fCurFrame) : nullptr;
    return drawing ? drawing : fSelLayer;
}

int VexoDoc::DrawingFrame() const {
    return fSelLayer ? fSelLayer->CurFrame() : 0;
}
