/*
 * Keys the selected points of a layer's mesh at one document frame. Where a skeleton of the parent
 * bends the layer, the current position is first carried back through the bone deformation, so the
 * key holds the rest position. Bone matrices must be updated before a point is taken back.
 */
#include "engine/story/point_keying.h"

#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/skeleton/skeleton.h"

namespace {

/// `toSkeleton` leads from the layer's space to that of the bones.
QK_Vector2 RestPosition(const M_Point& point, M_Skeleton& skeleton, const QK_Matrix& toSkeleton) {
    QK_Matrix deformation;
    if (const M_Bone* bone = skeleton.GetBone(point.fParent))
        deformation = bone->fPtMatrix;
    else if (point.fParent == M_Point::kSmoothBinding)
        skeleton.FlexiMatrix(toSkeleton.Transformed(point.fAnimPos.GetValue(0)), &deformation);
    else
        return point.fPos;
    // Read from the inside out: into bone space, undo the deformation, back to layer space. With
    // an identity toSkeleton, a bone that shifts by (2, 0) turns a point at (5, 1) into (3, 1).
    return toSkeleton.Inverse().Transformed(deformation.Inverse().Transformed(toSkeleton.Transformed(point.fPos)));
}

}  // namespace

void AddPointKeyframe(int docFrame, VexoLayer* layer) {
    const M_Mesh* mesh = layer ? layer->VectorMesh() : nullptr;
    if (!mesh)
        return;
    M_Skeleton* skeleton = layer->Parent() && docFrame > 0 ? layer->Parent()->Skeleton() : nullptr;
    if (skeleton)
        skeleton->UpdateBoneMatrix();
    // A layer that hangs as a whole from one bone has its points keyed as they stand.
    const bool deformed = skeleton && layer->LayerParentBone() == kNoParentBone;
    QK_Matrix toSkeleton;
    layer->GetLayerTransform(docFrame, &toSkeleton, layer->Doc());

    bool keyed = false;
    for (const auto& point : mesh->Points()) {
        if (!point->fSelected)
            continue;
        const QK_Vector2 position = deformed ? RestPosition(*point, *skeleton, toSkeleton) : point->fPos;
        point->fAnimPos.SetValue(layer->DocToLayerFrame(docFrame), position);
        keyed = true;
    }
    if (!keyed)
        return;
    layer->SetCurFrame(0);
    if (docFrame != 0)
        layer->SetCurFrame(docFrame);
}
