/*
 * Swaps each point's keys for the one position that the bones gave it, and puts them back on
 * destruction; the layer's points must outlive the object, which keeps plain pointers to them.
 */
#include "engine/layer/vector/held_bone_pose.h"

#include <utility>

#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_point.h"

HeldBonePose::HeldBonePose(VexoLayer& layer, int docFrame) {
    if (layer.LayerType() != LT_VECTOR || !layer.ControllingSkeleton())
        return;
    fLayer = static_cast<MeshLayer*>(&layer);
    fShownFrame = fLayer->CurDocFrame();
    // Comes after the shown frame is noted, as it moves the layer, and before the loop, which
    // freezes the resulting fPos.
    fLayer->PlacePoints(docFrame, true);
    fSaved.reserve(fLayer->fMesh.Points().size());
    for (const auto& point : fLayer->fMesh.Points()) {
        fSaved.push_back({point.get(), std::exchange(point->fAnimPos, AnimVec2(point->fPos)),
                          std::exchange(point->fParent, M_Point::kNoBone)});
    }
}

HeldBonePose::~HeldBonePose() {
    if (!fLayer)
        return;
    for (SavedPoint& saved : fSaved) {
        saved.fPoint->fAnimPos = std::move(saved.fAnimPos);
        saved.fPoint->fParent = saved.fParent;
    }
    // The art was drawn in the pose alone, which leaves no verdict on how it may be drawn.
    fLayer->fSWFState = fLayer->fGPUState = MeshLayer::Verdict::Unknown;
    // Last, so that the points are placed from the restored keys and bones.
    fLayer->SetCurFrame(fShownFrame);
}
