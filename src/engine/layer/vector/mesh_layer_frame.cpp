#include <algorithm>

#include "engine/layer/vector/mesh_layer.h"
#include "engine/skeleton/skeleton.h"
#include "engine/vexo_globals.h"

void MeshLayer::SetCurFrame(int docFrame) {
    fMesh.PurgeCurveLengths();
    VexoLayer::SetCurFrame(docFrame);
    EvaluateMesh(VexoGlobals::FBXPreviewMode ? 0 : fCurFrame);

    fSmartBonesBlended = false;
    if (docFrame != 0) {  // Frame 0 is where art is drawn and rigged, so it stays at rest.
        FollowBones(docFrame);
        BendWithCurve();
    }
    RunLayerScript();
}

void MeshLayer::EvaluateMesh(int layerFrame) {
    for (const auto& curve : fMesh.Curves()) {
        curve->fStartPercent.SetCurFrame(layerFrame);
        curve->fEndPercent.SetCurFrame(layerFrame);
        for (int position = 0; position < curve->GetNumPoints(); ++position)
            curve->GetCurvature(position)->SetCurFrame(layerFrame);
    }
    for (const auto& shape : fMesh.Shapes())
        shape->SetCurFrame(layerFrame);
    for (const auto& point : fMesh.Points()) {
        point->fAnimPos.SetCurFrame(layerFrame);
        point->fWidth.SetCurFrame(layerFrame);
        point->fColor.SetCurFrame(layerFrame);
        point->fColorStrength.SetCurFrame(layerFrame);
        point->fPos = point->fAnimPos.value;
    }
}

void MeshLayer::FollowBones(int docFrame) {
    const bool skinPreview = VexoGlobals::FBXPreviewMode;
    if (!skinPreview)
        fSmartBonesBlended = BlendSmartBoneActions(docFrame, kSmartBonesOnPoints);

    M_Skeleton* skeleton = f3DMode == VECTOR3D_LATHE ? nullptr : ControllingSkeleton();
    if (skeleton && (fParentBone == kNoParentBone || (skinPreview && fParentBone == kFlexiBoundLayer)))
        DeformPoints(*skeleton, false);
}

void MeshLayer::DeformPoints(M_Skeleton& skeleton, bool fromSaved) {
    const bool allSmooth = VexoGlobals::FBXPreviewMode && !fromSaved;
    QK_Matrix toBones;
    GetControllingBoneAncestorTransform(allSmooth ? -TotalTimingOffset() : CurDocFrame(), &toBones, nullptr);
    const QK_Matrix fromBones = toBones.Inverse();

    EnableFlexiBoneSubset();
    for (const auto& point : fMesh.Points()) {
        QK_Matrix pull;
        if (allSmooth || point->fParent == M_Point::kSmoothBinding) {
            const QK_Vector2 rest = fromSaved ? point->fTempPos : point->fAnimPos.GetValue(0);
            skeleton.FlexiMatrix(toBones.Transformed(rest), &pull);
        } else if (const M_Bone* bone = skeleton.GetBone(point->fParent)) {
            pull = bone->fPtMatrix;
        } else {
            continue;
        }
        const QK_Vector3 placed = toBones.Transformed(QK_Vector3(point->fPos));
        const QK_Vector2 moved = pull.Transformed(placed.XY());
        point->fPos = fromBones.Transformed(QK_Vector3(moved.x, moved.y, placed.z)).XY();
    }
    DisableFlexiBoneSubset();
}

QK_BBox MeshLayer::Bounds(int docFrame) {
    const int layerFrame = DocToLayerFrame(docFrame);
    QK_BBox bounds;
    float widestPoint = 1;
    for (const auto& point : fMesh.Points()) {
        bounds.AccumulatePoint(QK_Vector3(point->fAnimPos.GetValue(layerFrame)));
        widestPoint = std::max(widestPoint, point->fWidth.GetValue(layerFrame));
    }
    if (bounds.IsEmpty())
        return bounds;

    float widestLine = 0;
    for (const auto& shape : fMesh.Shapes()) {
        if (shape->fHasOutline)
            widestLine = std::max(widestLine, shape->fMyStyle.fLineWidth);
    }
    const QK_Vector3 margin(widestPoint * widestLine, widestPoint * widestLine, 0);
    bounds.fMin -= margin;
    bounds.fMax += margin;
    return bounds;
}

void MeshLayer::DeleteParentBone(int deletedID) {
    VexoLayer::DeleteParentBone(deletedID);
    const M_Skeleton* skeleton = ControllingSkeleton();
    if (!skeleton)
        return;
    for (const auto& point : fMesh.Points()) {
        if (point->fParent >= 0)
            point->fParent = skeleton->RemapBoneOnDelete(deletedID, point->fParent);
    }
}
