#include "engine/render/frame_history.h"

#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/skeleton/skeleton.h"

namespace {

/// A group that sorts its children starts from the order that they were left in, and a simulated world goes on from
/// the frame before.
bool GroupBuildsOnFramesBefore(const GroupLayer& group) {
    return group.IsDepthSorted() || group.IsLayerOrderingEnabled() || group.IsPhysicsEnabled(-1);
}

/// Every other kind of layer, and every layer that a later kind may add, counts as building on the frames before.
bool BuildsOnFramesBefore(VexoLayer& layer) {
    const char* script = layer.LayerScript();
    if ((script && *script) || layer.GetFollowingLayer())
        return true;
    switch (layer.LayerType()) {
        case LT_VECTOR:
        case LT_TEXT:
        case LT_AUDIO: return false;
        case LT_GROUP: return GroupBuildsOnFramesBefore(static_cast<const GroupLayer&>(layer));
        case LT_SWITCH:
            // A switch that morphs its children changes the mesh it morphs from.
            if (static_cast<const SwitchLayer&>(layer).InterpMode())
                return true;
            [[fallthrough]];
        case LT_BONE:
            // Bones may swing, be simulated, or be posed from the pose before; a skeleton without them poses nothing.
            return !layer.Skeleton() || layer.Skeleton()->GetNumBones() > 0 ||
                   GroupBuildsOnFramesBefore(static_cast<const GroupLayer&>(layer));
        default: return true;
    }
}

}  // namespace

bool FramesBuildOnThoseBefore(VexoDoc& doc) {
    return doc.IsDepthSorted() || FindLayer(doc.Layers(), BuildsOnFramesBefore) != nullptr;
}
