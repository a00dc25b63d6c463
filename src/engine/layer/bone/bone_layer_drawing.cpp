/*
 * Draws a bone layer in one of two passes: the picture, made of its children in depth order, or
 * the editing overlay, where the bones go over the children. DrawMe() first brings the layer to
 * the document's frame and rebuilds the bone matrices, which the drawing of the bones reads.
 * Whether the skeleton shows, and in which colours, depends on the selected layer, the current
 * tool and the quality flags.
 */
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/bone/bone_layer.h"
#include "engine/layer/bone/bone_painter.h"
#include "engine/layer/group/layer_draw_call.h"
#include "engine/layer/group/layer_space.h"
#include "engine/skeleton/skeleton.h"
#include "engine/vexo_globals.h"

namespace {

bool IsBindingLayer(const VexoDoc& doc) {
    return doc.fCurrentToolName == "QK_BindLayer";
}

bool IsMovingBones(const VexoDoc& doc) {
    return doc.fCurrentToolName == "QK_ManipulateBones" || doc.fCurrentToolName == "QK_OffsetBone";
}

bool IsBentByBones(const VexoLayer& layer) {
    return layer.LayerType() == LT_VECTOR || layer.LayerType() == LT_IMAGE || layer.LayerType() == LT_3D;
}

}  // namespace

void BoneLayer::DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode, VexoLayer* current,
                       VexoDrawStatus* status, VexoRenderOptions* options) {
    const LayerDrawCall call{doc, g, target, mode, current, status, options};
    SetCurFrameFromDoc(doc);
    const OnionSkinScope onionSkin(call, *this);
    // At frame 0 the bones may hold a pose that has no keys. It is either kept, with the smart
    // bone actions blended in, or replaced by the keyed values.
    if (doc->CurFrame() == 0 && KeepsTrialPose(*doc)) {
        BlendSmartBones(0);
    } else if (doc->CurFrame() == 0) {
        RestoreKeyedPose();
        fLayerOrdering.SetCurFrame(TotalTimingOffset());
    }
    const GroupMaskScope mask(call, *this);
    RunLayerScript();
    // RestoreKeyedPose() sets positions, angles and scales but not the matrices, so these have to
    // be rebuilt before anything is drawn with them.
    fSkeleton->EvaluateFixedAngleBones();
    fSkeleton->UpdateBoneMatrix();
    LayerSpace space(g);
    space.Enter(*this, doc);

    if (!call.IsOverlay() && mask.ShowsNothing()) {
        call.PassOver(*this);
    } else if (!call.IsOverlay()) {
        for (int i = 0; i < CountLayers(); ++i)
            call.DrawChild(*fDepthList[i]);
    } else if (current == this) {
        DrawOwnOverlay(call);
    } else {
        for (const auto& child : fLayers)
            call.DrawOverlayIn(*child);
        if (current && current->ControllingBoneLayer() == this)
            DrawOverlayForCurrent(call, IsBentByBones(*current) || doc->fCurrentToolName == "QK_SelectBone");
    }
}

void BoneLayer::DrawOwnOverlay(const LayerDrawCall& call) {
    if (!ConstructionCurvesOn(this))
        return;
    VexoDoc* doc = call.fDoc;
    // The regions are drawn before the bones, so that the bones' outlines stay on top.
    if (doc->CurFrame() == 0 && doc->IsBoneToolActive())
        DrawBonesInfluence(doc, call.fGraphics, *call.fMode, true);
    else if (IsPhysicsInEffect(doc->CurFrame()))
        DrawBonesPhysicsRegions(doc, call.fGraphics, *call.fMode, true);
    DrawBones(doc, call.fGraphics, *call.fMode, call.fStatus, true);
    call.DrawOrigin(*this);
}

// Needs a current layer, which DrawMe() checks before the call. With the binding tool, the
// selection is replaced by the bone that the layer hangs on. This happens even when the wireframe
// is off and nothing is drawn.
void BoneLayer::DrawOverlayForCurrent(const LayerDrawCall& call, bool active) {
    VexoDoc* doc = call.fDoc;
    const int boundTo = call.fCurrent->LayerParentBone();
    if (IsBindingLayer(*doc)) {
        for (auto [id, bone] : fSkeleton->Bones())
            bone.fSelected = id == boundTo;
    }
    if (!(EffectiveQualityFlags(call.fOptions) & LDQ_WIREFRAME))
        return;
    active = active || IsMovingBones(*doc) || (IsBindingLayer(*doc) && boundTo >= 0);
    if (doc->CurFrame() == 0 && IsMovingBones(*doc))
        DrawBonesInfluence(doc, call.fGraphics, *call.fMode, active);
    DrawBones(doc, call.fGraphics, *call.fMode, call.fStatus, active);
}

void BoneLayer::DrawBones(VexoDoc* doc, XGraphics* g, VexoLayerDrawMode, VexoDrawStatus* status, bool active) {
    // Labels are left out during playback. A null status counts as not playing.
    const bool playing = status && status->fState == VexoDrawStatus::kPlaying;
    BonePainter(*this, *doc, *g, active).DrawBones(!playing && (EffectiveQualityFlags(nullptr) & LDQ_LABELS));
}

void BoneLayer::DrawBonesInfluence(VexoDoc* doc, XGraphics* g, VexoLayerDrawMode, bool active) {
    BonePainter(*this, *doc, *g, active).DrawRegions(false);
}

void BoneLayer::DrawBonesPhysicsRegions(VexoDoc* doc, XGraphics* g, VexoLayerDrawMode, bool active) {
    // Searches outwards from the parent and draws once, for the nearest group that simulates at
    // this frame. Without such a group nothing is drawn.
    for (const GroupLayer* outer = AsGroup(fParent); outer; outer = AsGroup(outer->Parent())) {
        if (outer->IsPhysicsEnabled(doc->CurFrame()))
            return BonePainter(*this, *doc, *g, active).DrawRegions(true);
    }
}
