#include <optional>

#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/opacity_around.h"
#include "engine/layer/base/view_picture.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/group/layer_draw_call.h"
#include "engine/layer/group/layer_space.h"
#include "engine/layer/group/panel_parts.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

void DrawChildren(const GroupLayer& group, bool isPanel, const LayerDrawCall& call) {
    const bool bordered = isPanel && group.CountLayers() > 0 && IsAllMasked(group);
    for (int i = 0; i < group.CountLayers(); ++i) {
        VexoLayer* child = group.LayerByDepth(i);
        const PanelShapeRole role(isPanel && i == 0 ? child : nullptr, PanelShapeRole::kMask);
        // The border comes again on top, so here the shape leaves its lines out: drawn twice, they would build up on
        // each other wherever the panel is part transparent.
        const M_Mesh* mesh = bordered && i == 0 ? child->VectorMesh() : nullptr;
        std::optional<ScopedValue<bool>> noLines;
        if (mesh && mesh->GetNumShapes() > 0)
            noLines.emplace(mesh->GetShape(0)->fHasOutline, false);
        call.DrawChild(*child);
    }
    if (bordered) {
        const PanelShapeRole role(group.Layer(0), PanelShapeRole::kBorder);
        call.DrawChild(*group.Layer(0));
    }
}

/// Draws the group's layers into a picture of their own, as opaque, and lays it down at the group's opacity, as the
/// output composites the group's image: what lies under the group's art inside it, a panel's fill among it, does not
/// show through that art. False, having drawn nothing, when there was no memory for the picture.
bool DrawApart(GroupLayer& group, bool isPanel, const LayerDrawCall& call, float opacity) {
    ViewPicture picture(*call.fGraphics);
    if (!picture.IsValid())
        return false;
    {
        LayerDrawCall apart = call;
        apart.fGraphics = &picture.Graphics();
        const OpacityTakenBy taken(group);
        const GroupMaskScope mask(apart, group);
        DrawChildren(group, isPanel, apart);
    }
    group.SetMaskDrawMode(call.fGraphics, call.fOptions);
    picture.LayOn(opacity);
    call.fGraphics->SetDrawMode(kDrawNormal);
    return true;
}

}  // namespace

void GroupLayer::DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode, VexoLayer* current,
                        VexoDrawStatus* status, VexoRenderOptions* options) {
    const LayerDrawCall call{doc, g, target, mode, current, status, options};
    SetCurFrameFromDoc(doc);
    const OnionSkinScope onionSkin(call, *this);
    if (doc->CurFrame() == 0 && fAnimatedLayerOrder) {
        if (!KeepsTrialPose(*doc))
            fLayerOrdering.SetCurFrame(TotalTimingOffset());
        DepthSort(nullptr);
    }
    RunLayerScript();

    LayerSpace space(g);
    const QK_Matrix transform = space.Enter(*this, doc);
    const bool isPanel = PlixUtils::IsPanel(this);
    if (isPanel && ViewModeOf(doc) == PLIX_VIEW_PANEL) {
        g->ResetTransformMatrix();
        g->ApplyMatrix(transform);
    }
    if (isPanel && IsPanelOffScreen(*this, *g))
        return;

    if (const float opacity = OpacityApart(call, *this); opacity < 1 && DrawApart(*this, isPanel, call, opacity))
        return;
    const GroupMaskScope mask(call, *this);
    if (!call.IsOverlay() && mask.ShowsNothing()) {
        call.PassOver(*this);
    } else if (!call.IsOverlay()) {
        DrawChildren(*this, isPanel, call);
    } else if (current != this) {
        for (const auto& child : fLayers)
            call.DrawOverlayIn(*child);
    } else if (ConstructionCurvesOn(current)) {
        call.DrawOrigin(*this);
    }
}
