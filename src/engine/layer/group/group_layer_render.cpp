#include <algorithm>

#include "base/util/scope_guard.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/layer_rendering.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/coverage_mask.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/group/layer_space.h"
#include "engine/layer/group/panel_parts.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/story/plix_utils.h"
#include "gfx/image/qk_image_ops.h"

namespace {

bool ClearsMask(int mode) {
    return mode == MM_CLEAR_ADD_MASK || mode == MM_CLEAR_ADD_MASK_INVIS;
}

bool AddsToMask(int mode) {
    return mode == MM_ADD_MASK || mode == MM_ADD_MASK_INVIS || ClearsMask(mode);
}

bool SubtractsFromMask(int mode) {
    return mode == MM_SUB_MASK || mode == MM_SUB_MASK_INVIS;
}

bool IsUnseen(int mode) {
    return mode == MM_ADD_MASK_INVIS || mode == MM_SUB_MASK_INVIS || mode == MM_CLEAR_ADD_MASK_INVIS;
}

/// Whether the mask reaches a pixel beyond the child, so that what is masked hides the child's soft edge.
bool ExpandsMask(const VexoLayer& child, std::span<VexoLayer* const> drawnLater) {
    const auto covers = [](const VexoLayer* layer) {
        return layer->MaskingMode() == MM_MASKED && layer->BlendingMode() == BM_NORMAL;
    };
    return child.MaskExpansion() && !IsUnseen(child.MaskingMode()) && std::ranges::any_of(drawnLater, covers);
}

bool KeepsLinesOutOfMask(const VexoLayer& child) {
    return child.LayerType() == LT_VECTOR && static_cast<const MeshLayer&>(child).fExcludeLinesFromMask &&
           AddsToMask(child.MaskingMode());
}

/// One child of a masked group, on its way through an image of its own.
class MaskedRendering {
public:
    enum Parts {
        kAll,
        kFills,  ///< The lines stay out of the mask, and are still shown.
        kLines,
        kAllShowingFills,  ///< All goes into the mask, and the fills alone are shown, the lines being laid on later.
    };

    /// Without a mask, the child is neither masked nor recorded.
    MaskedRendering(VexoLayer& child, const RenderContext& context, CoverageMask* mask)
        : fChild(child), fContext(context), fMask(mask), fRendering(child, context) {
        fRendering.ForceImage(context.fTarget->width, context.fTarget->height);
        const int mode = child.MaskingMode();
        if (child.BlendingMode() == BM_NORMAL && (mode == MM_MASKED || mode == MM_NOTMASKED))
            fRendering.LayNormallyOverTarget();
    }

    void Run(Parts parts, bool expandMask) {
        const int mode = fChild.MaskingMode();
        // Effects, a shadow for one, are made of the child whole, and stay so; a child that is not seen, or makes no
        // mask, shows its lines no more than once.
        if (parts == kAllShowingFills &&
            (fRendering.HasEffects() || IsUnseen(mode) || !fMask || !(AddsToMask(mode) || SubtractsFromMask(mode))))
            parts = kAll;
        if (parts == kAllShowingFills && ShowsLinesAlone()) {
            // Nothing to show here: the lines only go into the mask, as they would after the fills.
            Render(kAll);
            if (fRendering.Image().IsValid())
                ChangeMask(expandMask, false);
            return;
        }
        if (parts == kAllShowingFills)
            RenderFillsAlone();
        else
            Render(parts);
        if (!fRendering.Image().IsValid())
            return;
        // A normal blend of the image that is shown does the mask's work as it lays the image down.
        const bool laidWithMask = fMask && parts != kFills && fChild.BlendingMode() == BM_NORMAL &&
                                  (mode == MM_MASKED || (AddsToMask(mode) && !IsUnseen(mode) && !expandMask));
        if (fMask)
            ChangeMask(expandMask, laidWithMask);

        const bool unseen = fMask && fMask->IsValid() && IsUnseen(mode);
        if (parts == kFills) {
            fRendering.Image().ClearTouched();
            Render(unseen ? kLines : kAll);
        } else if (unseen) {
            return;
        }
        if (mode == MM_MASKED && fChild.BlendingMode() != BM_NORMAL)
            BlendInsideCoverage();
        else if (laidWithMask)
            BlendWithMask();
        else
            fRendering.Blend();
        if (parts == kAllShowingFills)
            PutLinesIntoMask(expandMask);
    }

private:
    bool ShowsLinesAlone() const {
        return static_cast<const MeshLayer&>(fChild).FillAndStrokeDisplay() == kShowStrokesOnly;
    }

    /// Renders the fills of a vector child without its lines, which would cut them out of the fills as kFills does.
    void RenderFillsAlone() {
        auto& art = static_cast<MeshLayer&>(fChild);
        const int display = art.FillAndStrokeDisplay();
        art.SetFillAndStrokeDisplay(kShowFillsOnly);
        const ScopeGuard restored([&art, display] { art.SetFillAndStrokeDisplay(display); });
        Render(kAll);
    }

    /// After the fills, which the mask has taken: the lines, unseen.
    void PutLinesIntoMask(bool expand) {
        fRendering.Image().ClearTouched();
        Render(kLines);
        if (AddsToMask(fChild.MaskingMode()))
            fMask->Add(fRendering.Image(), expand);
        else
            fMask->Subtract(fRendering.Image());
        fRendering.Image().ClearTouched();
    }

    void Render(Parts parts) {
        const ScopedValue fillsOnly(fContext.fOptions->fFillsOnly, parts == kFills);
        const ScopedValue linesOnly(fContext.fOptions->fLinesOnly, parts == kLines);
        fRendering.RenderPasses();
        // Effects can bring pixels in from outside the mask.
        if (fMask && fChild.MaskingMode() == MM_MASKED && !fRendering.HasEffects())
            fMask->Crop(fRendering.Image());
        fRendering.ApplyEffects();
    }

    /// All but what is left to the blend.
    void ChangeMask(bool expand, bool laidWithMask) {
        const int mode = fChild.MaskingMode();
        if (ClearsMask(mode))
            fMask->Close();
        if (laidWithMask)
            return;
        if (AddsToMask(mode)) {
            fMask->Add(fRendering.Image(), expand);
        } else if (SubtractsFromMask(mode)) {
            fMask->Subtract(fRendering.Image());
        } else if (mode == MM_MASKED) {
            fRendering.Straighten();
            fMask->Apply(fRendering.Image());
        }
    }

    void BlendWithMask() {
        LayerImage& image = fRendering.Image();
        const std::optional<AlphaPlane> plane =
            fChild.MaskingMode() == MM_MASKED ? fMask->CropForScaling(image) : fMask->IncludeForAdding(image);
        fRendering.Blend(true, plane ? &*plane : nullptr);
    }

    /// Changes the colours of what the group shows so far, but not its coverage.
    void BlendInsideCoverage() {
        std::optional<QK_Rect> place = fRendering.Image().Touched();
        if (!place)
            return;
        place->OffsetBy(fRendering.Offset(), fRendering.Offset());
        const QK_image under = fContext.fTarget->View(*place);
        QK_ImageOps::PrepForBlackAlpha(&under);
        fRendering.Blend(false);
        QK_ImageOps::PremultiplyAlpha(&under);
    }

    VexoLayer& fChild;
    const RenderContext& fContext;
    CoverageMask* const fMask;
    LayerRendering fRendering;
};

}  // namespace

void GroupLayer::SetGroupMask(int mode) {
    if (!fDepthList.empty() && fGroupMask == GROUP_MASK_NONE && mode == GROUP_MASK_HIDE_ALL)
        fDepthList.front()->SetMaskingMode(MM_ADD_MASK);
    fGroupMask = mode;
}

/// That is so when each shape of the mask is seen, and lies under all that it masks.
bool GroupLayer::AreReducedMaskFringesPossible() const {
    const auto shapesMask = [](const VexoLayer* child) { return child->MaskingMode() == MM_ADD_MASK; };
    const auto isMasked = [](const VexoLayer* child) { return child->MaskingMode() == MM_MASKED; };
    return fGroupMask == GROUP_MASK_HIDE_ALL &&
           std::all_of(std::ranges::find_if_not(fDepthList, shapesMask), fDepthList.end(), isMasked);
}

int GroupLayer::CountRenderPasses() {
    return CountLayers() + (PlixUtils::IsPanel(this) ? 1 : 0);
}

void GroupLayer::RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int pass,
                          VexoRenderOptions* options) {
    SetCurFrameFromDoc(doc);
    const bool isPanel = PlixUtils::IsPanel(this);
    const bool isBorder = pass == CountLayers();
    if (pass == 0)
        fMask.reset();
    const ScopeGuard freeMask([&] {
        if (pass >= CountLayers() - (isPanel ? 0 : 1))
            fMask.reset();
    });
    if (pass < 0 || pass > CountLayers() || fLayers.empty() || (isBorder && !(isPanel && IsAllMasked(*this))))
        return;
    VexoLayer& child = isBorder ? *fLayers.front() : *fDepthList[pass];
    const auto openMask = [&] {
        if (pass == 0 && fGroupMask != GROUP_MASK_NONE)
            fMask = std::make_unique<CoverageMask>(target->width, target->height, fGroupMask == GROUP_MASK_SHOW_ALL);
    };
    // A first layer that does not show leaves the mask as it starts, and the masked layers still go through it.
    if (!child.IsFullyVisible(doc, true, false, -1))
        return openMask();

    const RenderContext context{doc, g, target, scratch, options};
    LayerSpace space(context);
    space.Enter(*this, doc);
    if (isPanel && IsPanelOffScreen(*this, *g))
        return;

    const bool isPanelShape = isPanel && pass == 0;
    const PanelShapeRole role(isPanelShape ? &child : nullptr, PanelShapeRole::kMask);
    if (fGroupMask == GROUP_MASK_NONE)
        return RenderLayer(child, context);
    openMask();

    MaskedRendering rendering(child, context, fMask.get());
    if (isBorder)
        return rendering.Run(child.LayerType() == LT_VECTOR ? MaskedRendering::kLines : MaskedRendering::kAll, false);
    // The border pass lays the shape's lines on top, so here they only go into the mask: drawn twice, their soft edges,
    // and lines part see-through all over, would build up on each other.
    const bool bordered = isPanelShape && IsAllMasked(*this) && child.LayerType() == LT_VECTOR;
    const bool fillsOnly = KeepsLinesOutOfMask(child) && !bordered;
    const auto parts = bordered    ? MaskedRendering::kAllShowingFills
                       : fillsOnly ? MaskedRendering::kFills
                                   : MaskedRendering::kAll;
    rendering.Run(parts, ExpandsMask(child, DrawingOrder().subspan(pass + 1)));
}
