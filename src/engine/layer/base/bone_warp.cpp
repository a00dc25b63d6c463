/*
 * Bends points by taking them into the controlling skeleton's space, transforming x and y there
 * and taking them back. The constructor fetches the skeleton, prepares both matrices and enables
 * the layer's bone subset, which the destructor disables again. Without a skeleton neither touches
 * the subset, and points come back unchanged.
 */
#include "engine/layer/base/bone_warp.h"

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/skeleton/skeleton.h"

BoneWarp::BoneWarp(VexoLayer* layer, const VexoDoc& doc, int docFrame) : fLayer(layer) {
    if (layer && (doc.CurFrame() != 0 || doc.IsBoneToolActive()))
        fSkeleton = layer->ControllingSkeleton();
    if (!fSkeleton)
        return;
    layer->GetControllingBoneAncestorTransform(docFrame, &fToSkeleton, nullptr);
    fToLayer = fToSkeleton.Inverse();
    layer->EnableFlexiBoneSubset();
}

BoneWarp::~BoneWarp() {
    if (fSkeleton)
        fLayer->DisableFlexiBoneSubset();
}

QK_Vector2 BoneWarp::operator()(QK_Vector2 point) const {
    return InSpace(QK_Vector3(point)).XY();
}

QK_Vector3 BoneWarp::InSpace(const QK_Vector3& point) const {
    if (!fSkeleton)
        return point;
    QK_Vector3 moved = fToSkeleton.Transformed(point);
    QK_Vector2 flat = moved.XY();
    fSkeleton->FlexiTransform(flat);
    moved.x = flat.x;
    moved.y = flat.y;
    return fToLayer.Transformed(moved);
}
