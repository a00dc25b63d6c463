#include <memory>

#include "app/app_host.h"
#include "app/commands/delete_layer.h"
#include "app/messages.h"
#include "app/tools/script_interface.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/render/frame_history.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

/// Undo steps of these edits hold the whole document.
constexpr VexoLayer* kWholeDocument = nullptr;

void SetUpNewLayer(VexoLayer& layer, int docHeight) {
    if (layer.LayerType() == LT_VECTOR) {
        auto& vector = static_cast<MeshLayer&>(layer);
        vector.SetScaleCompensation(VexoGlobals::ScaleCompensation);
        vector.fNoiseAmp = 6.0f / float(docHeight);
        vector.fNoiseScale = 48.0f / float(docHeight);
    }
    if (GroupLayer* group = AsGroup(&layer))
        group->Expand(true);
    layer.fShadowOffset.SetValue(0, 1.0f / 30);
    layer.fShadowBlur.SetValue(0, 1.0f / 60);
    layer.fShadingOffset.SetValue(0, 1.0f / 30);
    layer.fShadingBlur.SetValue(0, 1.0f / 15);
}

/// Takes the layer out of its parent or of the document. A particle layer that loses it starts afresh.
std::unique_ptr<VexoLayer> TakeOut(VexoDoc& doc, VexoLayer& layer) {
    GroupLayer* parent = AsGroup(layer.Parent());
    std::unique_ptr<VexoLayer> taken = parent ? parent->RemoveLayer(&layer, true) : doc.RemoveLayer(&layer, true);
    ResetParticles(doc, parent);
    return taken;
}

/// A switch's keys choose its children by name: a layer that comes into one under a child's name would take that
/// child's keys over, and share its renames for good.
void NameApartIn(VexoLayer& layer, GroupLayer* destination) {
    if (!destination || destination->LayerType() != LT_SWITCH)
        return;
    QK_String name = layer.Name();
    static_cast<SwitchLayer*>(destination)->UniqueName(name);
    layer.SetName(name);
}

/// A group sorted by depth sorts its children again from their stacking order when one comes, so a story sorted
/// by depth goes to its frame again as a render of it goes there.
void ReachFrameWithNewLayer(VexoDoc& doc) {
    if (WhatFramesCarry(doc) == FrameCarry::DrawingOrders)
        ReachFrameAgain(doc);
}

}  // namespace

void ScriptInterface::SetSelLayer(VexoLayer* layer, bool extend, bool toggle) {
    fLayer = layer;
    // A layer of another document, such as one that a script loaded, would stay selected here after it is gone.
    if (!fDoc || !fDoc->IsLayerValid(layer))
        return;
    fDoc->SetSelLayer(layer, extend, toggle);
    if (fDoc->CountSelectedLayers() == 1)
        AppHost::Current().MakeLayerVisible(fDoc->SelLayer());
}

VexoLayer* ScriptInterface::CreateNewLayer(int type) {
    if (!fDoc)
        return nullptr;
    VexoLayer* selected = fDoc->SelLayer();
    // A layer beside a page would be a page of its own: with a page selected, it goes on top in the page.
    const bool intoPage = PlixUtils::IsPage(selected);
    GroupLayer* parent = intoPage ? AsGroup(selected) : selected ? AsGroup(selected->Parent()) : nullptr;
    const int siblings = parent ? parent->CountLayers() : fDoc->CountLayers();

    std::unique_ptr<VexoLayer> created = VexoLayer::CreateLayer(type);
    if (!created)
        created = VexoLayer::CreateLayer(LT_VECTOR);
    SetUpNewLayer(*created, fDoc->Height());
    QK_String name = QK_String::StringWithFormat("Layer %d", siblings + 1);
    // A switch's keys choose its children by name: a sibling's name would have them choose the new, empty layer.
    if (parent && parent->LayerType() == LT_SWITCH)
        static_cast<SwitchLayer*>(parent)->UniqueName(name);
    created->SetName(name);

    // Undo brings back the document as it was before the layer came.
    fDoc->PrepUndo(kWholeDocument, false);
    // Without a selected layer, this is the bottom of the document.
    VexoLayer* layer = intoPage ? parent->AddLayer(std::move(created), true)
                       : parent ? parent->InsertLayer(std::move(created), selected, true, true)
                                : fDoc->InsertLayer(std::move(created), selected, true, true);
    layer->SetCurFrame(0);
    layer->SetCurFrame(fDoc->CurFrame());
    ReachFrameWithNewLayer(*fDoc);
    SetSelLayer(layer, false, true);
    return layer;
}

VexoLayer* ScriptInterface::DuplicateLayer(VexoLayer* layer) {
    // The copy goes beside its source, and is selected here: a layer of another document would leave this one's
    // selection in that document.
    if (!layer || !fDoc || !fDoc->IsLayerValid(layer))
        return nullptr;
    // A page's copy becomes the current page, which takes the camera over as the menu's Duplicate Scene does.
    VexoLayer* copy = PlixUtils::IsPage(layer)
                          ? PlixUtils::DuplicatePage(fDoc, PlixUtils::PageSwitch(fDoc)->LayerID(layer))
                          : fDoc->DuplicateLayer(layer, true);
    fLayer = fDoc->SelLayer();
    ReachFrameWithNewLayer(*fDoc);
    RedrawPlix();
    AppHost::Current().Send(Msg::RefreshPanels);
    return copy;
}

void ScriptInterface::DeleteLayer(VexoLayer* layer) {
    if (!layer || !fDoc || !fDoc->IsLayerValid(layer))
        return;
    // A story keeps its last page. The current one hands the camera, which holds its moves, to the page shown next.
    const bool isPage = PlixUtils::IsPage(layer);
    if (isPage && PlixUtils::CountPages(fDoc) == 1)
        return;
    if (isPage && layer == PlixUtils::CurrentPage(fDoc))
        DeletePageFromDocument(*fDoc, *layer);
    else
        DeleteLayerFromDocument(*fDoc, *layer);
    // The layer and the page may have gone with it.
    TakeLayerFromDoc();
}

void ScriptInterface::DeleteMultipleLayers() {
    if (!fDoc)
        return;
    // Layers inside another one that goes are left to go with it.
    DeleteSelectedLayers(*fDoc);
    TakeLayerFromDoc();
    RedrawPlix();
    AppHost::Current().Send(Msg::RefreshPanels);
}

void ScriptInterface::PlaceLayerInGroup(VexoLayer* layer, VexoLayer* group, bool atFront) {
    GroupLayer* target = LayerAsGroup(group);
    // A group in itself, or in one of its own layers, would hang in no document. A panel's shape stays, as the
    // panel's bottom layer: without it the panel is none.
    if (!fDoc || !fDoc->IsLayerValid(layer) || !fDoc->IsLayerValid(target) || layer == group ||
        layer->IsMyChild(group) || IsPanelShape(*layer))
        return;
    fDoc->PrepUndo(kWholeDocument, false);
    std::unique_ptr<VexoLayer> taken = TakeOut(*fDoc, *layer);
    NameApartIn(*taken, target);
    if (atFront || target->CountLayers() == 0)
        target->AddLayer(std::move(taken), true);
    else if (VexoLayer* shape = PlixUtils::PanelMaskLayer(target))
        target->InsertLayer(std::move(taken), shape, true, true);
    else
        target->InsertLayer(std::move(taken), target->Layer(0), false, true);
}

void ScriptInterface::PlaceLayerBehindAnother(VexoLayer* layer, VexoLayer* other) {
    // Only layers of this document: taking out one that is not in it would give nothing to put back.
    if (!fDoc || !fDoc->IsLayerValid(layer) || (other && !fDoc->IsLayerValid(other)))
        return;
    if (!other) {
        if (layer == fDoc->Layer(0) || IsPanelShape(*layer))
            return;
        VexoLayer* formerParent = layer->Parent();
        std::unique_ptr<VexoLayer> taken = TakeOut(*fDoc, *layer);
        fDoc->InsertLayer(std::move(taken), fDoc->Layer(0), false, true);
        ResetParticles(*fDoc, formerParent);
        return;
    }
    if (other == layer || layer->IsMyChild(other) || IsPanelShape(*layer))
        return;
    std::unique_ptr<VexoLayer> taken = TakeOut(*fDoc, *layer);
    if (GroupLayer* parent = AsGroup(other->Parent())) {
        NameApartIn(*taken, parent);
        // Nothing goes behind a panel's shape: the back-most place in a panel is just in front of it.
        parent->InsertLayer(std::move(taken), other, IsPanelShape(*other), true);
        ResetParticles(*fDoc, parent);
    } else {
        fDoc->InsertLayer(std::move(taken), other, false, true);
    }
    fDoc->SetDirty();
}
