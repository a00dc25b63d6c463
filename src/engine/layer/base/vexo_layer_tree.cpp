/*
 * Answers questions about a layer's place in the tree: what lies below it, which ancestor's bones
 * control it, and whether it shows. The ancestor searches climb fParent and return null when
 * nothing fits. Visibility needs each level to agree, so IsFullyVisible tests one layer and then
 * asks its parent.
 */
#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/particle/particle_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/skeleton/skeleton.h"

namespace {

/// The layer from whose shape a particle layer emits is no particle itself.
bool IsParticleSource(const VexoLayer& layer, VexoLayer& particles) {
    // The cast requires a particle layer; FindBoneLayer checks the type first.
    return static_cast<ParticleLayer&>(particles).UseBaseLayerAsSource() && !particles.Children().empty() &&
           particles.Children().front().get() == &layer;
}

bool IsOrContains(const VexoLayer* outer, const VexoLayer* layer) {
    return outer && (outer == layer || outer->IsMyChild(layer));
}

}  // namespace

// Finds a layer at any depth, through IsOrContains, which calls back here; the layer itself does
// not count.
bool VexoLayer::IsMyChild(const VexoLayer* layer) const {
    return std::ranges::any_of(Children(), [layer](const auto& child) { return IsOrContains(child.get(), layer); });
}

VexoLayer* VexoLayer::AncestorOfType(int type) const {
    VexoLayer* ancestor = fParent;
    while (ancestor && ancestor->LayerType() != type)
        ancestor = ancestor->fParent;
    return ancestor;
}

VexoLayer* VexoLayer::AncestorSwitchChild() {
    for (VexoLayer* layer = this; layer->fParent; layer = layer->fParent) {
        if (layer->fParent->LayerType() == LT_SWITCH)
            return layer;
    }
    return nullptr;
}

VexoLayer* VexoLayer::FindBoneLayer(bool throughBoundLayers) const {
    for (VexoLayer* ancestor = fParent; ancestor; ancestor = ancestor->fParent) {
        if (ancestor->LayerType() == LT_PARTICLE && !IsParticleSource(*this, *ancestor))
            return nullptr;
        // The nearest ancestor with bones settles the search. Unless it is the parent it must
        // carry the metadata flag, or the answer is null, even with another bone layer further
        // out. Skeletons without bones are passed over.
        if (const M_Skeleton* skeleton = ancestor->Skeleton(); skeleton && skeleton->GetNumBones() > 0)
            return ancestor == fParent || ancestor->fMetadata.GetBool(BoneLayer::kReachesDescendantsKey) ? ancestor
                                                                                                         : nullptr;
        // Tested after the skeleton, so an ancestor that is bound to a bone but has bones itself
        // can still be found.
        if (!throughBoundLayers && ancestor->fParentBone != kNoParentBone)
            return nullptr;
    }
    return nullptr;
}

M_Skeleton* VexoLayer::ControllingSkeleton() const {
    const VexoLayer* boneLayer = ControllingBoneLayer();
    return boneLayer ? boneLayer->Skeleton() : nullptr;
}

bool VexoLayer::IsHierarchyImmuneToCamera() const {
    return fImmuneToCamera || (fParent && fParent->IsHierarchyImmuneToCamera());
}

bool VexoLayer::IsFullyVisible() const {
    return fVisible && (!fParent || fParent->IsFullyVisible());
}

bool VexoLayer::IsFullyVisible(VexoDoc* doc, bool forRender, bool strictSwitch, int frame) {
    if (!fVisible || (forRender ? fEditOnly : fRenderOnly))
        return false;

    int docFrame = frame;
    if (frame < 0)  // A particle keeps a time of its own.
        docFrame = AncestorParticleLayer() ? CurDocFrame() : doc ? doc->CurFrame() : 0;
    // The parent gets the original `frame`, not `docFrame`: when it is negative, each level works
    // out its own time, which can differ between a particle and the layer around it.
    return IsOpaqueAt(docFrame) && IsShownBySwitch(doc, strictSwitch, docFrame) &&
           (!fParent || fParent->IsFullyVisible(doc, forRender, strictSwitch, frame));
}

bool VexoLayer::IsOpaqueAt(int docFrame) {
    const auto showsNow = [this] { return fAlpha.value >= kEpsilon && fVisibility.value; };
    const int layerFrame = DocToLayerFrame(docFrame);
    // The live values hold for the frame last set; for another frame the channels are evaluated.
    if (layerFrame == fCurFrame ? showsNow()
                                : fAlpha.GetValue(layerFrame) > kEpsilon && fVisibility.GetValue(layerFrame))
        return true;
    // Smart bones can show a layer that its own keys hide.
    return BlendSmartBoneActions(docFrame, kSmartBonesOnLayer) && showsNow();
}

// Looks at the nearest switch alone; outer ones are covered when IsFullyVisible asks the parents.
// With `strict`, just the active child shows, and the next one too if the switch interpolates.
// Otherwise an inactive switch child also shows when `doc` is null, or when the selected layer is
// that child or lies in it.
bool VexoLayer::IsShownBySwitch(VexoDoc* doc, bool strict, int docFrame) {
    VexoLayer* top = AncestorSwitchChild();
    if (!top)
        return true;
    auto& switchLayer = static_cast<SwitchLayer&>(*top->fParent);
    const VexoLayer* active = switchLayer.ActiveChild(docFrame);
    if (!active)
        return false;
    if (top == active || (switchLayer.InterpMode() && top == switchLayer.NextActiveChild(docFrame)))
        return true;
    // A deeper layer leaves the decision to the ancestor that lies in the switch.
    return !strict && (!doc || top != this || IsOrContains(this, doc->SelLayer()));
}
