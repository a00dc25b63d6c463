/*
 * Finds the group that imported layers go into and the frame at which they start, then inserts
 * them: in a panel that frame is the panel's own, elsewhere the document's current one.
 */
#include "engine/story/media_target.h"

#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/story/plix_utils.h"

MediaTarget MediaTarget::InPanel(VexoDoc& doc, VexoLayer& panel) {
    return {doc, *AsGroup(&panel), true, PlixUtils::DocFrameToPanelFrame(&doc, doc.CurFrame())};
}

std::optional<MediaTarget> MediaTarget::Find(VexoDoc& doc, bool toPage) {
    VexoLayer* group = doc.SelLayer();
    if (toPage) {
        VexoLayer* panel = PlixUtils::ParentPanel(group);
        // An edit-only panel is passed over, so the media goes to the page around it.
        if (panel && !panel->IsEditOnly())
            return InPanel(doc, *panel);
        group = PlixUtils::ParentPage(group);
        if (!group)
            group = PlixUtils::CurrentPage(&doc);
    }
    if (!AsGroup(group))
        return std::nullopt;
    return MediaTarget{doc, *AsGroup(group), false, doc.CurFrame()};
}

VexoLayer* MediaTarget::Add(std::unique_ptr<VexoLayer> layer, int delay) const {
    // The offset is the negated start: with a start frame of 12 and a delay of 1 it is -13.
    layer->SetTimingOffset(-(fStartFrame + delay));
    if (VexoLayer* shape = fIsPanel ? PlixUtils::PanelMaskLayer(&fGroup) : nullptr)
        layer->fTranslation.SetValue(0, layer->fTranslation.GetValue(0) + shape->Bounds(0).Center2D());
    return fGroup.AddLayer(std::move(layer), true);
}
