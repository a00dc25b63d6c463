#include "base/hooks.h"
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/depth_order.h"
#include "engine/layer/group/group_layer.h"

void VexoDoc::SetDepthSorted(bool on) {
    fDepthSort = on;
    NoteLayersEdited();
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

/// Those of the layers that are not fixed to the camera, in drawing order, at the document's frame, and the points
/// whose depths they are.
std::vector<float> VexoDoc::MovableDepths(std::vector<VexoLayer*>* movable, std::vector<QK_Vector3>* points) const {
    const Viewpoint view(this);
    std::vector<float> depths;
    for (VexoLayer* layer : fDepthSortedLayers) {
        if (layer->IsImmuneToCamera())
            continue;
        QK_Matrix transform;
        layer->GetFullTransform(fCurFrame, &transform, nullptr);
        const QK_Vector3 point = transform.Transformed(QK_Vector3(layer->Origin()));
        if (movable)
            movable->push_back(layer);
        if (points)
            points->push_back(point);
        depths.push_back(view.DepthOf(point, fDistanceSort));
    }
    return depths;
}

/// Layers that are fixed to the camera keep their places, and the others are sorted around them.
void VexoDoc::SortByDepthKeys() {
    std::vector<VexoLayer*> movable;
    const std::vector<float> depths = MovableDepths(&movable, nullptr);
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

bool VexoDoc::IsDrawingOrderDecided() const {
    if (!fDepthSort)
        return true;
    std::vector<VexoLayer*> movable;
    std::vector<QK_Vector3> points;
    const std::vector<float> depths = MovableDepths(&movable, &points);
    // Layers at one point that none of them leaves lie at one depth wherever the camera goes, and so do those level in
    // z while it looks along z.
    const bool alongZ = LooksAlongZAlways(this, fDistanceSort);
    return IsOrderDecided(depths, [&](int one, int other) {
        return LevelAtEveryFrame(points[one], points[other], alongZ) && StaysInPlace(*movable[one]) &&
               StaysInPlace(*movable[other]);
    });
}

void VexoDoc::RestoreDrawingOrder(std::span<VexoLayer* const> order) {
    if (order.size() == fDepthSortedLayers.size())
        std::ranges::copy(order, fDepthSortedLayers.begin());
}
