#pragma once

#include "engine/layer/base/vexo_layer.h"

/// A layer that holds other layers.
class GroupLayer : public VexoLayer {
public:
    int LayerType() const override { return LT_GROUP; }
    LayerSpan Children() const override { return fLayers; }

    VexoLayer* LayerByUUID(const char* uuid, bool recurse) const;
    void ResetChildLayerUUIDs();
    int GroupMask() const;
    bool IsDepthSorted() const;
    bool IsLayerOrdered() const;
    void DepthSort(VexoDoc* doc);
    bool IsPhysicsEnabled(int docFrame);
    bool UsingBakedPhysics() const;
    int MostRecentPhysicsKeyframe(int docFrame);

    AnimString fLayerOrdering;

protected:
    std::vector<std::unique_ptr<VexoLayer>> fLayers;
};
