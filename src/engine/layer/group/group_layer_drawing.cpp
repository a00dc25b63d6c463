#include <algorithm>
#include <optional>
#include <vector>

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
#include "engine/layer/vector/shape_look.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/story/plix_utils.h"
#include "engine/style/m_style.h"
#include "engine/vexo_globals.h"
#include "gfx/image/alpha_math.h"

namespace {

/// The opacity at which the output's mask takes a panel's shape, where that is under half: the view's one-bit mask
/// stays shut under it, where the output's shows what the panel holds that faintly. 1 otherwise.
float FaintMaskOf(const GroupLayer& panel, const LayerDrawCall& call) {
    constexpr uint8_t kHalfAlpha = 128;  // Of 255: the least that the view's mask takes.
    const int type = call.fMode->fType;
    constexpr int kNeeded = LDQ_MASKING | LDQ_TRANSPARENCY;
    if (panel.CountLayers() < 2 || call.IsOverlay() || call.fMode->IsOnionSkin() || type == kDrawNothing ||
        type == kDrawForPicking || call.fGraphics->PixelBits() != 32 || panel.GetGroupMask() != GROUP_MASK_HIDE_ALL ||
        (panel.EffectiveQualityFlags(call.fOptions) & kNeeded) != kNeeded)
        return 1;
    const VexoLayer& shapeLayer = *panel.LayerByDepth(0);
    const M_Mesh* mesh = shapeLayer.VectorMesh();
    if (!mesh || mesh->GetNumShapes() == 0 || !mesh->GetShape(0)->fHasFill || shapeLayer.MaskingMode() != MM_ADD_MASK)
        return 1;
    // Every filled shape of the layer masks, but for a hidden one or one filled clear, which add nothing to the
    // mask. The picture is laid on at one opacity, so that road serves only when they all mask alike; where one masks
    // at half or more, the one-bit mask shows all beneath it whole.
    std::optional<uint8_t> fillAlpha;
    for (int i = 0; i < mesh->GetNumShapes(); ++i) {
        M_Shape& shape = *mesh->GetShape(i);
        if (!shape.fHasFill || shape.fHidden)
            continue;
        const uint8_t alpha = StyleThatDefines(shape, &M_Style::fDefineFillCol).fFillCol.value.a;
        if (alpha == 0)
            continue;
        if (fillAlpha && *fillAlpha != alpha)
            return 1;
        fillAlpha = alpha;
    }
    if (!fillAlpha)
        return 1;
    const float opacity = std::clamp(OpacityInMask(shapeLayer), 0.0f, 1.0f);
    if (*fillAlpha == 0 || opacity == 0 || MulAlpha(*fillAlpha, RoundToByte(opacity * 255)) >= kHalfAlpha)
        return 1;
    return float(*fillAlpha) / 255 * opacity;
}

/// Draws what a faint panel holds into a picture of its own, masked by the panel's shape wherever it covers, and lays
/// it down at the shape's opacity, as the output shows it through its mask. False, having drawn nothing, when there
/// was no memory for the picture.
bool DrawHeldApart(const GroupLayer& panel, const LayerDrawCall& call, float opacity) {
    ViewPicture picture(*call.fGraphics);
    if (!picture.IsValid())
        return false;
    {
        LayerDrawCall apart = call;
        apart.fGraphics = &picture.Graphics();
        const GroupMaskScope mask(apart, panel);
        VexoLayer& shape = *panel.LayerByDepth(0);
        {
            const MaskedWholeBy whole(shape);
            shape.SetMaskingMode(MM_ADD_MASK_INVIS);
            const ScopeGuard seen([&shape] { shape.SetMaskingMode(MM_ADD_MASK); });
            apart.DrawChild(shape);
        }
        for (int i = 1; i < panel.CountLayers(); ++i)
            apart.DrawChild(*panel.LayerByDepth(i));
    }
    // The panel's own level is shut where the picture shows; those around it still hold.
    const unsigned mode = call.fGraphics->DrawMode();
    call.fGraphics->SetDrawMode(kDrawOuterMasked);
    picture.LayOn(opacity);
    call.fGraphics->SetDrawMode(mode);
    return true;
}

void DrawChildren(const GroupLayer& group, bool isPanel, const LayerDrawCall& call) {
    const bool bordered = isPanel && group.CountLayers() > 0 && IsAllMasked(group);
    const float faintMask = isPanel ? FaintMaskOf(group, call) : 1;
    for (int i = 0; i < group.CountLayers(); ++i) {
        if (i == 1 && faintMask < 1 && DrawHeldApart(group, call, faintMask))
            break;
        VexoLayer* child = group.LayerByDepth(i);
        const PanelShapeRole role(isPanel && i == 0 ? child : nullptr, PanelShapeRole::kMask);
        // The border comes again on top, so here the shape leaves its lines out: drawn twice, they would build up on
        // each other wherever the panel is part transparent.
        const M_Mesh* mesh = bordered && i == 0 ? child->VectorMesh() : nullptr;
        std::vector<M_Shape*> outlined;
        for (int s = 0; mesh && s < mesh->GetNumShapes(); ++s) {
            if (M_Shape* shape = mesh->GetShape(s); shape->fHasOutline) {
                shape->fHasOutline = false;
                outlined.push_back(shape);
            }
        }
        const ScopeGuard lines([&outlined] {
            for (M_Shape* shape : outlined)
                shape->fHasOutline = true;
        });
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
