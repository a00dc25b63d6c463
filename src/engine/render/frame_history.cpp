#include "engine/render/frame_history.h"

#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"

namespace {

/// Every other kind of layer, and every layer that a later kind may add, counts as building on the frames before.
bool BuildsOnFramesBefore(VexoLayer& layer) {
    const char* script = layer.LayerScript();
    if ((script && *script) || layer.GetFollowingLayer())
        return true;
    if (layer.LayerType() == LT_VECTOR)
        return false;
    if (layer.LayerType() != LT_GROUP)
        return true;
    const auto& group = static_cast<const GroupLayer&>(layer);
    return group.IsDepthSorted() || group.IsLayerOrderingEnabled() || group.IsPhysicsEnabled(-1);
}

}  // namespace

bool FramesBuildOnThoseBefore(VexoDoc& doc) {
    return doc.IsDepthSorted() || FindLayer(doc.Layers(), BuildsOnFramesBefore) != nullptr;
}
