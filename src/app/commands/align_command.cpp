#include "app/commands/command.h"
#include "app/commands/lock_check.h"
#include "app/commands/undoable_edit.h"
#include "app/commands/window_handlers.h"
#include "app/messages.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/render/frame_history.h"
#include "engine/story/plix_utils.h"

namespace {

/// In the space of the layer's parent.
QK_BBox PlacedBounds(VexoLayer& layer, int docFrame) {
    QK_Matrix transform;
    layer.GetLayerTransform(docFrame, &transform, nullptr);
    QK_BBox bounds = PlixUtils::LayerBounds(&layer);
    transform.Transform(bounds);
    return bounds;
}

QK_Vector3 AlignmentOffset(int code, const QK_BBox& all, const QK_BBox& box) {
    switch (code) {
        case Msg::AlignLeft: return {all.fMin.x - box.fMin.x, 0, 0};
        case Msg::AlignRight: return {all.fMax.x - box.fMax.x, 0, 0};
        case Msg::AlignCenterHorizontally: return {all.Center().x - box.Center().x, 0, 0};
        case Msg::AlignTop: return {0, all.fMax.y - box.fMax.y, 0};
        case Msg::AlignBottom: return {0, all.fMin.y - box.fMin.y, 0};
        default: return {0, all.Center().y - box.Center().y, 0};
    }
}

}  // namespace

void AlignLayers(CommandContext& context) {
    VexoDoc* doc = context.Doc();
    if (!context.SelLayer() || !context.SelLayer()->Parent() || doc->CountSelectedLayers() < 2)
        return;
    std::vector<VexoLayer*> layers = doc->SelectedLayers();
    std::erase_if(layers, PlixUtils::IsPage);
    // Layers sorted by depth that meet at the frame are left as a render of the aligned story stacks them.
    const UndoableEdit edit(doc, UndoStep::Around(layers), kRefreshFrame | kRefreshViews | kRefreshControls);

    QK_BBox all;
    for (VexoLayer* layer : layers)
        all.AccumulateBBox(PlacedBounds(*layer, doc->CurFrame()));
    for (VexoLayer* layer : layers) {
        const QK_BBox box = PlacedBounds(*layer, doc->CurFrame());
        if (CheckIfLocked(layer, false) || box.IsUnset())
            continue;
        const int frame = PlixUtils::IsAnimatable(layer) ? layer->DocToLayerFrame(doc->CurFrame()) : 0;
        const QK_Vector3 offset = AlignmentOffset(context.Code(), all, box);
        layer->fTranslation.SetValue(frame, layer->fTranslation.GetValue(frame) + offset);
    }
    // The edit reaches the frame again as it ends, which is all that layers sorted by depth need: going there twice
    // doubled the time of an align late in a long story. Whatever else the frames carry is worked out from the start.
    if (WhatFramesCarry(*doc) == FrameCarry::DrawingOrders)
        return;
    ReevaluateFromStart(*doc);
    doc->FullDepthSortAllGroups();
}
