/*
 * Builds the matrices that place a layer on the page or within an ancestor. Chains multiply from
 * the outermost layer inwards, with LayerPlacement supplying each layer's own step.
 * TransformThroughAncestors also takes in panel view, camera immunity and particle transforms,
 * while TransformBelow multiplies layer transforms alone.
 */
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/layer_placement.h"
#include "engine/layer/base/vexo_layer.h"
#include "gfx/draw/qk_graphics.h"

namespace {

QK_Matrix OwnTransform(VexoLayer& layer, int docFrame, VexoDoc* doc) {
    return LayerPlacement(layer, docFrame, doc).Transform();
}

/// The transform through the ancestors. Given `other`, it stops at the level where the two layers' parents meet.
QK_Matrix TransformThroughAncestors(VexoLayer& layer, int docFrame, VexoDoc* doc, const VexoLayer* other) {
    QK_Matrix matrix;
    if (!LayerPlacement::IsPanelInPanelView(layer, doc)) {
        if (layer.IsImmuneToCamera() && IsViewOutsideCamera(doc))
            matrix = CameraFrameOnPage(*doc, docFrame);
        VexoLayer* parent = layer.Parent();
        const VexoLayer* otherParent = other ? other->Parent() : nullptr;
        // Both layers climb one level per call. For A in G1 and B in G2, both in R, the call for
        // G1 finds R on either side and stops, leaving G1 times A. A null `otherParent` has to end
        // the climb here, as passing it on would mean no limit.
        if (parent && (!other || (otherParent && otherParent != parent)))
            matrix *=
                TransformThroughAncestors(*parent, docFrame, layer.IsImmuneToCamera() ? nullptr : doc, otherParent);
    }
    matrix *= layer.fParticleTransform;
    return matrix *= OwnTransform(layer, docFrame, doc);
}

/// The layer transforms of `layer` (may be null) and its ancestors below `end`.
QK_Matrix TransformBelow(const VexoLayer* end, VexoLayer* layer, int docFrame, VexoDoc* doc) {
    // `end` itself is left out; a null `end`, or one that is no ancestor, takes the chain up to
    // the root.
    if (!layer || layer == end)
        return {};
    QK_Matrix matrix = TransformBelow(end, layer->Parent(), docFrame, doc);
    return matrix *= OwnTransform(*layer, docFrame, doc);
}

}  // namespace

void VexoLayer::GetLayerTransform(int docFrame, QK_Matrix* out, VexoDoc* doc) {
    *out = OwnTransform(*this, docFrame, doc);
}

void VexoLayer::GetFullTransform(int docFrame, QK_Matrix* out, VexoDoc* doc) {
    *out = TransformThroughAncestors(*this, docFrame, doc, nullptr);
}

void VexoLayer::GetFullTransformUpToCommonParent(int docFrame, QK_Matrix* out, VexoDoc* doc, VexoLayer* other) {
    *out = TransformThroughAncestors(*this, docFrame, doc, other);
}

// Covers the ancestors only; RenderGhost applies the layer's fParticleTransform separately.
void VexoLayer::GetParentTransform(int docFrame, QK_Matrix* out, VexoDoc* doc) {
    *out = TransformBelow(nullptr, fParent, docFrame, doc);
}

void VexoLayer::GetControllingBoneAncestorTransform(int docFrame, QK_Matrix* out, VexoDoc* doc) {
    // Without a controlling bone layer the chain ends at the parent, which leaves just the layer's
    // own transform.
    const VexoLayer* boneLayer = ControllingBoneLayer();
    *out = TransformBelow(boneLayer ? boneLayer : fParent, this, docFrame, doc);
}

void VexoLayer::GetParentBoneTransform(int docFrame, QK_Matrix* out, VexoDoc* doc) {
    const int layerFrame = DocToLayerFrame(docFrame);
    const QK_Vector3 translation = layerFrame == fCurFrame ? fTranslation.value : fTranslation.GetValue(layerFrame);
    *out = LayerPlacement::BonesAct(docFrame, doc) ? LayerPlacement::BoneMatrix(*this, fOrigin + translation.XY())
                                                   : QK_Matrix();
}

void VexoLayer::ApplyCameraImmuneParentTransform(int docFrame, QK_Graphics* g) {
    if (!fImmuneToCamera)
        return;
    // The reset drops all that the caller had applied, so what still holds is put back: the
    // camera's frame, if viewed from outside, and the parents, taken without the document. The old
    // matrix is not restored here, which is why RenderGhost pushes first.
    g->ResetTransformMatrix();
    if (IsViewOutsideCamera(fDoc))
        g->ApplyMatrix(CameraFrameOnPage(*fDoc, docFrame));
    g->ApplyMatrix(TransformBelow(nullptr, fParent, docFrame, nullptr));
}

QK_Matrix VexoLayer::ApplyLayerTransform(VexoDoc* doc, QK_Graphics* g) {
    ApplyCameraImmuneParentTransform(doc ? doc->CurFrame() : CurDocFrame(), g);
    // Uses the layer's own time even when `doc` is given. The returned matrix leaves out the
    // camera-immune part applied above.
    const QK_Matrix matrix = OwnTransform(*this, CurDocFrame(), doc);
    g->ApplyMatrix(matrix);
    return matrix;
}
