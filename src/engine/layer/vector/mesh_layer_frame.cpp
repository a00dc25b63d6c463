/*
 * Brings a vector layer's points to a document frame, and measures the layer at a frame.
 * SetCurFrame fixes the order: key values first, then bones, then the bending curve, and last the
 * layer script, which thus meets the finished points. The steps share fPos, which EvaluateMesh
 * sets anew from the keys, so that bending does not pile up from frame to frame. Bounds reads the
 * keys instead, so it neither depends on the current frame nor takes in what bones do.
 */
#include <algorithm>

#include "base/util/prefetch.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/skeleton/skeleton.h"
#include "engine/vexo_globals.h"

void MeshLayer::SetCurFrame(int docFrame) {
    const bool posed = docFrame != 0;  // Frame 0 is where art is drawn and rigged, so it stays at rest.
    PlacePoints(docFrame, posed);
    if (posed)
        BendWithCurve();
    RunLayerScript();
}

void MeshLayer::PlacePoints(int docFrame, bool followBones) {
    // The curves have arrived by now (PrefetchFrameData); their curvatures lie apart again, and are read last.
    for (const auto& curve : fMesh.Curves())
        curve->ForEachCurvature([](const AnimVal* curvature) { __builtin_prefetch(curvature); });
    fMesh.PurgeCurveLengths();
    VexoLayer::SetCurFrame(docFrame);
    // In the preview the mesh keeps its keys of frame 0, whatever the frame, so that only the
    // bones move it.
    EvaluateMesh(VexoGlobals::FBXPreviewMode ? 0 : fCurFrame);

    // Cleared here because FollowBones sets it only outside the preview, and is not called at all
    // at frame 0.
    fSmartBonesBlended = false;
    if (followBones)
        FollowBones(docFrame);
}

// What EvaluateMesh reads and writes: the objects that the mesh's lists point to, which lie apart from the layer.
void MeshLayer::PrefetchFrameData() const {
    for (const auto& point : fMesh.Points())
        PrefetchMembers(*point, &M_Point::fPos, &M_Point::fColorStrength);
    for (const auto& curve : fMesh.Curves())
        PrefetchBytes(curve.get(), sizeof(M_Curve));
    for (const auto& shape : fMesh.Shapes()) {
        PrefetchMembers(*shape, &M_Shape::fEffectScale, &M_Shape::f3DThickness);
        PrefetchMembers(shape->fMyStyle, &M_Style::fFillCol, &M_Style::fLineEffect);
    }
}

void MeshLayer::EvaluateMesh(int layerFrame) {
    for (const auto& curve : fMesh.Curves()) {
        curve->fStartPercent.SetCurFrame(layerFrame);
        curve->fEndPercent.SetCurFrame(layerFrame);
        curve->ForEachCurvature([=](AnimVal* curvature) { curvature->SetCurFrame(layerFrame); });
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
    // A layer that hangs on a bone as a whole does not have its points bent one by one as well.
    // The preview makes an exception for flexi-bound layers.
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
            // The bones' pull is looked up at the point's rest position but applied to its present
            // one. A point that is animated across the layer therefore keeps the same mix of bones
            // on the way.
            const QK_Vector2 rest = fromSaved ? point->fTempPos : point->fAnimPos.GetValue(0);
            skeleton.FlexiMatrix(toBones.Transformed(rest), &pull);
        } else if (const M_Bone* bone = skeleton.GetBone(point->fParent)) {
            pull = bone->fPtMatrix;
        } else {
            // Without a bone to follow, the point stays where its keys put it.
            continue;
        }
        const QK_Vector3 placed = toBones.Transformed(QK_Vector3(point->fPos));
        const QK_Vector2 moved = pull.Transformed(placed.XY());
        // The pull is flat, so the depth from the first transform is carried past it. Dropping it
        // would bring the point back wrongly if the layer is tilted against the bones.
        point->fPos = fromBones.Transformed(QK_Vector3(moved.x, moved.y, placed.z)).XY();
    }
    DisableFlexiBoneSubset();
}

QK_BBox MeshLayer::Bounds(int docFrame) {
    const int layerFrame = DocToLayerFrame(docFrame);
    QK_BBox bounds;
    // Starting at 1 keeps the margin at a full line width or more, even if the points are all
    // thinner. With point widths 0.5 and 2 and a widest line of 0.01, the margin is 0.02.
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
        // Deleting a bone shifts the indices of others. Negative values are no indices, so they
        // stay as they are.
        if (point->fParent >= 0)
            point->fParent = skeleton->RemapBoneOnDelete(deletedID, point->fParent);
    }
}
