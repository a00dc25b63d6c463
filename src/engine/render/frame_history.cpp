#include "engine/render/frame_history.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/document/document_codes.h"
#include "engine/document/drawing_orders.h"
#include "engine/document/layer_walk.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/image/image_layer.h"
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

/// A group whose children take a keyed order, or whose world is simulated, goes on from the frame before; one that
/// sorts its children by depth starts from the order they were left in.
FrameCarry GroupCarry(const GroupLayer& group) {
    if (group.IsLayerOrderingEnabled() || group.IsPhysicsEnabled(-1))
        return FrameCarry::More;
    return group.IsDepthSorted() ? FrameCarry::DrawingOrders : FrameCarry::Nothing;
}

FrameCarry Carried(bool buildsOnFramesBefore) {
    return buildsOnFramesBefore ? FrameCarry::More : FrameCarry::Nothing;
}

/// Every other kind of layer, and every layer that a later kind may add, carries more.
FrameCarry LayerCarry(VexoLayer& layer) {
    const char* script = layer.LayerScript();
    if ((script && *script) || layer.GetFollowingLayer())
        return FrameCarry::More;
    switch (layer.LayerType()) {
        case LT_VECTOR: return Carried(SortsGradientStops(static_cast<const MeshLayer*>(&layer)));
        // Art that reading left for later is as the file has it until it is read, when it is first drawn: nothing
        // of it carries from one frame to the next, as setting the layer's frame does not reach it.
        case LT_TEXT: return Carried(SortsGradientStops(static_cast<const TextLayer&>(layer).ArtIfRead()));
        case LT_AUDIO: return FrameCarry::Nothing;
        // A tracking point searches the picture for where its patch went from the picture of the frame before; a
        // picture or movie alone shows the same at a frame however it came there.
        case LT_IMAGE: return Carried(static_cast<const ImageLayer&>(layer).CountTrackingPoints() > 0);
        case LT_GROUP: return GroupCarry(static_cast<const GroupLayer&>(layer));
        case LT_SWITCH:
            // A switch that morphs its children changes the mesh it morphs from.
            if (static_cast<const SwitchLayer&>(layer).InterpMode())
                return FrameCarry::More;
            [[fallthrough]];
        case LT_BONE:
            // Bones may swing, be simulated, or be posed from the pose before; a skeleton without them poses nothing.
            if (!layer.Skeleton() || layer.Skeleton()->GetNumBones() > 0)
                return FrameCarry::More;
            return GroupCarry(static_cast<const GroupLayer&>(layer));
        default: return FrameCarry::More;
    }
}

}  // namespace

FrameCarry WhatFramesCarry(VexoDoc& doc) {
    for (int index = 0; index < doc.CountStyles(); ++index) {
        if (const M_Style* style = doc.Style(index); style && SortsGradientStops(*style))
            return FrameCarry::More;
    }
    FrameCarry carry = doc.IsDepthSorted() ? FrameCarry::DrawingOrders : FrameCarry::Nothing;
    FindLayer(doc.Layers(), [&](VexoLayer& layer) {
        carry = std::max(carry, LayerCarry(layer));
        return carry == FrameCarry::More;
    });
    return carry;
}

bool FramesBuildOnThoseBefore(VexoDoc& doc) {
    return WhatFramesCarry(doc) != FrameCarry::Nothing;
}

bool DrawingOrdersDecidedAt(VexoDoc& doc, int frame, bool leap, bool notify) {
    // A list of top-level layers that is not whole is made again from the stacking order by the next frame.
    if (doc.DrawingOrder().size() != doc.Layers().size())
        return false;
    const int from = doc.CurFrame();
    const DrawingOrders before(doc);
    doc.SetCurFrame(frame, false);
    const bool decided = before.AreDecided();
    if (decided && leap) {
        if (notify && frame != from)
            doc.Notify(QK_Message(NOTIFY_FRAME_CHANGED));
        return true;
    }
    // Nothing but the orders is carried, so going back to the frame and putting them back leaves the document as it
    // was; they are put back after the frame, whose sorting would move them.
    doc.SetCurFrame(from, false);
    before.Restore();
    return decided;
}

void ReachFrameAgain(VexoDoc& doc) {
    doc.NoteLayersEdited();
    const int frame = doc.CurFrame();
    if (WhatFramesCarry(doc) != FrameCarry::DrawingOrders)
        return doc.Refresh();
    // Decided, the orders come out of the sort alike from any order but for layers that are always level, which keep
    // the order they came in, and a render brings them in stacking order: an edit may have moved one away and back.
    if (DrawingOrdersDecidedAt(doc, frame, true, false))
        return doc.FullDepthSortAllGroups();
    doc.SetCurFrame(std::min(frame, 0), false);
    doc.FullDepthSortAllGroups();
    while (doc.CurFrame() < frame)
        doc.SetCurFrame(doc.CurFrame() + 1, false);
}
