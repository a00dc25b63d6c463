#include "base/hooks.h"
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"

namespace {

/// Layers this close in depth keep their order.
constexpr float kDepthTolerance = 0.000001f;

struct Viewpoint {
    QK_Vector3 fEye;
    QK_Vector3 fDirection;
};

Viewpoint ViewpointOf(const VexoDoc& doc) {
    float angleX = 0;
    float angleY = 0;
    QK_Vector3 eye;
    QK_Vector3 target;
    if (!doc.GetOutsideView(&angleX, &angleY, &eye.z, &target))
        return {doc.fCameraTrack.value, doc.GetCameraDirection()};
    eye.Rotate(X_AXIS, angleX);
    eye.Rotate(Y_AXIS, angleY);
    return {eye, (target - eye).Norm()};
}

struct LayerDepth {
    VexoLayer* fLayer;
    float fDepth;
};

/// By insertion: the order seldom changes from one frame to the next, and the tolerance makes it no strict ordering.
void SortFarthestFirst(std::vector<LayerDepth>& layers) {
    for (size_t next = 1; next < layers.size(); ++next) {
        for (size_t at = next; at > 0 && layers[at].fDepth > layers[at - 1].fDepth + kDepthTolerance; --at)
            std::swap(layers[at], layers[at - 1]);
    }
}

}  // namespace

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
    for (const auto& layer : Layers()) {
        if (GroupLayer* group = AsGroup(layer.get()))
            group->DepthSort(this);
    }
    if (fDepthSort)
        SortByDepthKeys();
}

/// Layers that are fixed to the camera keep their places, and the others are sorted around them.
void VexoDoc::SortByDepthKeys() {
    const Viewpoint view = ViewpointOf(*this);
    std::vector<LayerDepth> movable;
    for (VexoLayer* layer : fDepthSortedLayers) {
        if (layer->IsImmuneToCamera())
            continue;
        QK_Matrix transform;
        layer->GetFullTransform(fCurFrame, &transform, nullptr);
        const QK_Vector3 fromEye = transform.Transformed(QK_Vector3(layer->Origin())) - view.fEye;
        movable.push_back({layer, fDistanceSort ? fromEye.Mag() : fromEye.Dot(view.fDirection)});
    }
    SortFarthestFirst(movable);

    auto next = movable.begin();
    for (VexoLayer*& slot : fDepthSortedLayers) {
        if (!slot->IsImmuneToCamera())
            slot = (next++)->fLayer;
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
