#include "base/hooks.h"
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/depth_order.h"
#include "engine/layer/group/group_layer.h"

void VexoDoc::SetDepthSorted(bool on) {
    fDepthSort = on;
    FullDepthSort();
}

VexoLayer* VexoDoc::LayerByDepth(int index) const {
    const bool inRange = CheckIndex(index, std::ssize(fDepthSortedLayers), "VexoDoc:LayerByDepth");
    return inRange ? fDepthSortedLayers[index] : nullptr;
}

void VexoDoc::FullDepthSort() {
    fDepthSortedLayers.clear();
    DepthSort();
}

void VexoDoc::DepthSort() {
    if (fDepthSortedLayers.size() != Layers().size()) {
        fDepthSortedLayers.clear();
        for (const auto& layer : Layers())
            fDepthSortedLayers.push_back(layer.get());
    }
    for (GroupLayer* group : fRootGroup->GroupChildren())
        group->DepthSort(this);
    if (fDepthSort)
        SortByDepthKeys();
}

/// Layers that are fixed to the camera keep their places, and the others are sorted around them.
void VexoDoc::SortByDepthKeys() {
    const Viewpoint view(this);
    std::vector<VexoLayer*> movable;
    std::vector<float> depths;
    for (VexoLayer* layer : fDepthSortedLayers) {
        if (layer->IsImmuneToCamera())
            continue;
        QK_Matrix transform;
        layer->GetFullTransform(fCurFrame, &transform, nullptr);
        movable.push_back(layer);
        depths.push_back(view.DepthOf(transform.Transformed(QK_Vector3(layer->Origin())), fDistanceSort));
    }
    SortFarthestFirst(movable, depths);

    auto next = movable.begin();
    for (VexoLayer*& slot : fDepthSortedLayers) {
        if (!slot->IsImmuneToCamera())
            slot = *next++;
    }
}

void VexoDoc::FullDepthSortAllGroups(GroupLayer* group) {
    if (group)
        group->FullDepthSort(this);
    else
        FullDepthSort();
    ForEachLayer(LayersIn(group), [this](VexoLayer& layer) {
        if (GroupLayer* nested = AsGroup(&layer))
            nested->FullDepthSort(this);
    });
}
