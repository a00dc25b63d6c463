/*
 * Answers questions about a vector layer's shapes and its place in the layer tree, and judges
 * whether its art is still and plain enough to count as optimized for SWF or for the GPU. Both
 * judgments rest on HasAnimatedArt, a walk over the channels, so each keeps its result as a
 * Verdict. Outside the document's drawing layer a kept verdict stands until it is set back to
 * Unknown, so code that changes keys there must reset it.
 */
#include "engine/layer/vector/mesh_layer.h"

#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/vector/current_tool.h"
#include "engine/layer/vector/mesh_rendering.h"
#include "engine/layer/vector/shape_contours.h"
#include "engine/mesh/shape_builder.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"

namespace {

constexpr int kMostPointsOfFlatArt = 1000;
constexpr float kCreaseAngleOfConvertedArt = 1.0471976f;

bool ScalesEvenly(const AnimVec3& scale) {
    // A single key cannot vary, so it passes even when its x and y differ.
    if (scale.CountKeys() < 2)
        return true;
    for (int key = 0; key < scale.CountKeys(); ++key) {
        if (const QK_Vector3 value = scale.GetValueByID(key); std::abs(value.x - value.y) > kEpsilon)
            return false;
    }
    return true;
}

}  // namespace

MeshLayer::MeshLayer() : fGapFilling(VexoGlobals::GapFilling), fShapeDrawMode(kDrawMasked) {
    f3DOptions.fBackfaceRemoval = false;
    f3DOptions.fCreaseAngle = kCreaseAngleOfConvertedArt;
    if (!VexoGlobals::ConstructionCurvesOn)
        ShowConstructionCurves(false);
}

MeshLayer::~MeshLayer() = default;

int MeshLayer::CreateShape(ShapeRequest request) {
    // Replaces any test that the caller put into the request, so that closure is judged by
    // IsShapeClosed, where dead ends are skipped.
    request.isClosed = [this](M_Shape& shape) { return IsShapeClosed(&shape); };
    return BuildShapeFromSelection(fMesh, request);
}

bool MeshLayer::IsShapeClosed(M_Shape* shape) {
    return !shape || AreContoursClosed(CreateShapeEdgeList(*shape, {.fSkipDeadEnds = true}));
}

bool MeshLayer::IsShapeStaticBound(M_Shape* shape) const {
    if (!ControllingBoneLayer() || fParentBone != kNoParentBone)
        return false;
    // Segment n runs from point n to point n + 1, and one bound end is enough.
    return std::ranges::any_of(shape->Edges(), [shape](const ShapeEdge& edge) {
        const M_Curve* curve = shape->CurveOf(edge);
        return curve &&
               (curve->GetPoint(edge.segment)->fParent >= 0 || curve->GetPoint(edge.segment + 1)->fParent >= 0);
    });
}

bool MeshLayer::IsPanelMask() const {
    return fParent && !fParent->Children().empty() && fParent->Children().front().get() == this &&
           PlixUtils::IsPanel(fParent);
}

bool MeshLayer::IsInInterpolatingSwitch() const {
    return fParent && fParent->LayerType() == LT_SWITCH && static_cast<SwitchLayer*>(fParent)->InterpMode();
}

bool MeshLayer::HasAnimatedArt() {
    bool animated = false;
    ForEachChannel([&animated](AnimChannel& channel, int groupID, int) {
        // One key holds the same value throughout, so movement needs a second. The range test
        // relies on the order of the channel constants between its two ends.
        const bool counts =
            groupID == CHANNEL_LAYER_MARKERS || (groupID >= CHANNEL_POINT && groupID <= CHANNEL_POINT_COLOR_STRENGTH);
        animated |= counts && channel.CountKeys() > 1;
    });
    return animated;
}

bool MeshLayer::IsStillFlatArt() {
    if (!VexoLayer::OptimizedForSWF() || Is3DType() || CurveToBendWith() || IsInInterpolatingSwitch() ||
        fMesh.GetNumPoints() > kMostPointsOfFlatArt)
        return false;
    // Starts at this layer itself; an uneven scale key on any ancestor rules the art out too.
    for (const VexoLayer* layer = this; layer; layer = layer->Parent()) {
        if (!ScalesEvenly(layer->fScale))
            return false;
    }
    const M_Skeleton* skeleton = ControllingSkeleton();
    const auto isBound = [](const auto& point) { return point->fParent != M_Point::kNoBone; };
    // Points bound to bones count only while the layer as a whole hangs on no bone.
    if (skeleton && skeleton->GetNumBones() > 0 && fParentBone == kNoParentBone &&
        std::ranges::any_of(fMesh.Points(), isBound))
        return false;
    return !HasAnimatedArt();
}

bool MeshLayer::OptimizedForSWF() {
    if (f3DLayer)
        return false;
    // The drawing layer is judged afresh at each call, as is a layer without a document.
    if (fSWFState == Verdict::Unknown || !fDoc || fDoc->DrawingLayer() == this)
        fSWFState = IsStillFlatArt() ? Verdict::Yes : Verdict::No;
    return fSWFState == Verdict::Yes;
}

bool MeshLayer::OptimizedForGPU() {
    if (!fDoc)
        return false;
    if (fDoc->DrawingLayer() == this) {
        // Forgets the verdict, so that keys changed during drawing are looked at again once
        // another layer is the drawing layer.
        fGPUState = Verdict::Unknown;
        return false;
    }

    const bool shapesMask =
        fMaskingMode >= MM_ADD_MASK && fParent && static_cast<GroupLayer*>(fParent)->GetGroupMask() != GROUP_MASK_NONE;
    const bool changesShape = fSmartBonesBlended || CurveToBendWith() || IsInInterpolatingSwitch() ||
                              (ControllingSkeleton() && fParentBone == kNoParentBone);
    const bool specialView = IsCurveToolActive(*fDoc) || (VexoGlobals::QualityFlags & LDQ_GRAY_UNSELECTED) ||
                             fDoc->IsOutsideViewEnabled() || (fQualityFlags & LDQ_WIREFRAME) ||
                             fFillAndStrokeDisplay != kShowFillsAndStrokes;
    // None of these goes into fGPUState: the tool, the view and the masks can change while the
    // keys stay the same, so they are tested at each call.
    if (fImmuneToCamera || f3DLayer || Is3DType() || shapesMask || changesShape || specialView)
        return false;

    if (fGPUState == Verdict::Unknown)
        fGPUState = HasAnimatedArt() ? Verdict::No : Verdict::Yes;
    return fGPUState == Verdict::Yes;
}
