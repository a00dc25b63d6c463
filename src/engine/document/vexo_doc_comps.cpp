/*
 * Keeps the document's layer comps sorted by name and uses them to show or hide layers. A comp
 * refers to its layers by UUID, so it can outlast them until CleanLayerComps drops the IDs that no
 * layer in the tree has any more.
 */
#include <algorithm>

#include "engine/document/layer_comp.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"

namespace {

bool IsVisibleAfter(const LayerComp& comp, LayerCompState state, const VexoLayer& layer) {
    const bool inComp = comp.ContainsLayer(layer);
    switch (state) {
        case LAYER_COMP_ACTIVATE: return layer.IsVisible() || inComp;
        // A visible group stays visible even if the comp contains it, since hiding it would also
        // hide children outside the comp.
        case LAYER_COMP_DEACTIVATE: return layer.IsVisible() && (!inComp || layer.IsGroupType());
        case LAYER_COMP_SET: return inComp;
    }
    return layer.IsVisible();
}

}  // namespace

LayerComp* VexoDoc::GetLayerComp(int index) const {
    return index >= 0 && index < CountLayerComps() ? fLayerComps[index].get() : nullptr;
}

void VexoDoc::AddLayerComp(std::unique_ptr<LayerComp> comp) {
    if (comp) {
        fLayerComps.push_back(std::move(comp));
        SortLayerComps();
    }
    // A null comp adds nothing, yet the document is still marked as changed.
    SetDirty();
}

void VexoDoc::DeleteLayerComp(int index) {
    if (!GetLayerComp(index))
        return;
    fLayerComps.erase(fLayerComps.begin() + index);
    SetDirty();
}

void VexoDoc::SortLayerComps() {
    // Names compare byte by byte, so "Zoo" comes before "apple", and comps with equal names keep
    // their order.
    std::ranges::stable_sort(fLayerComps, {}, [](const auto& comp) { return std::string_view(comp->Name()); });
}

void VexoDoc::CleanLayerComps() {
    if (fLayerComps.empty())
        return;
    QK_StringList existing;
    for (const auto& layer : Layers())
        GetLayerIDsLayer(layer.get(), &existing);
    existing.Sort();

    for (const auto& comp : fLayerComps) {
        // Going backwards keeps the indices still to be visited valid when an ID is removed.
        for (int index = comp->CountLayers() - 1; index >= 0; --index) {
            if (!existing.Contains(comp->LayerIDAt(index)))
                comp->RemoveLayerID(comp->LayerIDAt(index));
        }
    }
}

void VexoDoc::ApplyLayerComp(LayerComp* comp, LayerCompState state) {
    for (const auto& layer : Layers())
        ApplyLayerComp(comp, state, layer.get());
}

void VexoDoc::ApplyLayerComp(LayerComp* comp, LayerCompState state, VexoLayer* layer) {
    if (!comp || !layer)
        return;
    for (const auto& child : layer->Children())
        ApplyLayerComp(comp, state, child.get());
    layer->SetVisible(IsVisibleAfter(*comp, state, *layer));
}

// Appends to the list without clearing it, which lets CleanLayerComps gather all top-level trees
// into one.
void VexoDoc::GetLayerIDsLayer(const VexoLayer* layer, QK_StringList* uuids) const {
    for (const auto& child : layer->Children())
        GetLayerIDsLayer(child.get(), uuids);
    uuids->Add(layer->UUID());
}
