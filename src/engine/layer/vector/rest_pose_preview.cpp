/*
 * Moves a layer's points while the object lives and puts them back when it goes. The constructor
 * keeps each position in the point's own fTempPos before bending it, so that field must stay
 * untouched until the destructor has copied it back.
 */
#include "engine/layer/vector/rest_pose_preview.h"

#include "engine/layer/vector/current_tool.h"
#include "engine/layer/vector/mesh_layer.h"

RestPosePreview::RestPosePreview(MeshLayer& layer, const VexoDoc& doc) : fLayer(layer) {
    if (doc.CurFrame() != 0)
        return;
    if (doc.fCurrentToolName == kFollowCurveTool) {
        SavePoints();
        layer.BendWithCurve();
    } else if (doc.IsBoneToolActive() && layer.f3DMode != VECTOR3D_LATHE) {
        M_Skeleton* skeleton = layer.ControllingSkeleton();
        if (skeleton)
            SavePoints();
        fBlended = layer.BlendSmartBoneActions(0, kSmartBonesOnPoints);
        // Set without a skeleton too, so fBlended and fSaved are undone separately.
        layer.fSmartBonesBlended = fBlended;
        if (skeleton && layer.LayerParentBone() == kNoParentBone)
            layer.DeformPoints(*skeleton, true);
    }
}

RestPosePreview::~RestPosePreview() {
    if (fSaved) {
        for (const auto& point : fLayer.fMesh.Points())
            point->fPos = point->fTempPos;
        // Lengths measured on the bent points no longer fit.
        fLayer.fMesh.PurgeCurveLengths();
    }
    if (fBlended)
        fLayer.SetCurFrame(0);
}

void RestPosePreview::SavePoints() {
    for (const auto& point : fLayer.fMesh.Points())
        point->fTempPos = point->fPos;
    fSaved = true;
}
