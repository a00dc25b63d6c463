#include "engine/render/frame_history.h"

#include <algorithm>

#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/skeleton/skeleton.h"
#include "engine/style/m_shape_style.h"
#include "engine/style/m_style.h"

namespace {

/// A gradient sorts its stops from the order that they were left in, which decides between stops that meet.
bool SortsGradientStops(const M_Style& style) {
    return std::ranges::any_of(
        style.Effects(), [](const M_ShapeStyle* effect) { return effect && effect->StyleID() == kStyleGradient2; });
}

bool SortsGradientStops(const MeshLayer* layer) {
    const M_Mesh* mesh = layer ? layer->VectorMesh() : nullptr;
    return mesh &&
           std::ranges::any_of(mesh->Shapes(), [](const auto& shape) { return SortsGradientStops(shape->fMyStyle); });
}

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
        case LT_VECTOR: return SortsGradientStops(static_cast<const MeshLayer*>(&layer));
        case LT_TEXT: return SortsGradientStops(static_cast<const TextLayer&>(layer).GetMeshLayer());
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
    for (int index = 0; index < doc.CountStyles(); ++index) {
        if (const M_Style* style = doc.Style(index); style && SortsGradientStops(*style))
            return true;
    }
    return doc.IsDepthSorted() || FindLayer(doc.Layers(), BuildsOnFramesBefore) != nullptr;
}
