/*
 * Draws the target's strokes through a mask made of the patch's circle less the target's fills.
 * DrawMe does this for the edit view in one go, with the mask of the graphics context. RenderMe
 * does it in three passes that share fMask: the circle creates it, the fills cut into it and the
 * outlines are blended through it. A missing mask makes the later passes do nothing, which is how
 * a hidden or off-screen circle ends the work early.
 */
#include "base/util/scope_guard.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/layer_rendering.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/base/vexo_render_style.h"
#include "engine/layer/group/coverage_mask.h"
#include "engine/layer/group/layer_draw_call.h"
#include "engine/layer/group/layer_space.h"
#include "engine/layer/patch/patch_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/vexo_globals.h"

namespace {

/// The mask is the circle less the target's fills, and the outlines are drawn through it.
enum Pass { kCirclePass, kFillsPass, kOutlinesPass };

/// For a scope, a vector layer shows only its fills or only its strokes.
class PartsShown {
public:
    PartsShown(MeshLayer& layer, FillAndStrokeDisplayMode parts) : fLayer(layer) {
        layer.SetFillAndStrokeDisplay(parts);
    }
    // Goes back to showing both parts, not to an earlier setting, so these scopes must not be
    // nested on one layer.
    ~PartsShown() { fLayer.SetFillAndStrokeDisplay(kShowFillsAndStrokes); }
    PartsShown(const PartsShown&) = delete;
    PartsShown& operator=(const PartsShown&) = delete;

private:
    MeshLayer& fLayer;
};

/// Whether any of the gathered box lies on the context's image.
bool IsBoxOnScreen(const XGraphics& g) {
    QK_Vector2 min;
    QK_Vector2 max;
    g.GetBBox(&min.x, &min.y, &max.x, &max.y);
    // The edges count as inside: on an image 640 wide, a box that starts at 639 is on it and one
    // that starts at 640 is not.
    return max.x >= 0 && max.y >= 0 && min.x <= float(g.Width() - 1) && min.y <= float(g.Height() - 1);
}

}  // namespace

MeshLayer* PatchLayer::VectorTarget() const {
    VexoLayer* target = TargetLayer();
    // A target found through a file's UUID or index can be of another type, so the type is checked
    // before the cast.
    return target && target->LayerType() == LT_VECTOR ? static_cast<MeshLayer*>(target) : nullptr;
}

int PatchLayer::BoneToFollow(const VexoLayer& target) const {
    // A bone of the patch's own comes first; without one the patch moves with the target's.
    return fParentBone == kNoParentBone ? target.LayerParentBone() : fParentBone;
}

void PatchLayer::DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* image, VexoLayerDrawMode* mode, VexoLayer* current,
                        VexoDrawStatus* status, VexoRenderOptions* options) {
    const LayerDrawCall call{doc, g, image, mode, current, status, options};
    // Comes before VectorTarget, because the search for the target uses the patch's document.
    SetDoc(doc);
    MeshLayer* target = VectorTarget();
    if (!target)
        return;
    SetCurFrameFromDoc(doc);
    if (mode->IsOnionSkin())
        return;
    // Borrowed for this call only, and before LayerSpace is entered, so that the circle is placed
    // by the bone it follows.
    const ScopedValue bone(fParentBone, BoneToFollow(*target));
    RunLayerScript();

    if (!call.IsOverlay()) {
        // Without masking the strokes could not be kept to the circle, so nothing is drawn.
        if (EffectiveQualityFlags(options) & LDQ_MASKING)
            DrawThroughMask(*target, call);
    } else if (current == this && ConstructionCurvesOn(current)) {
        LayerSpace space(g);
        space.Enter(*this, doc);
        const bool smoothing = g->Smoothing();
        g->SetSmoothing(true);
        g->SetColor(VexoGlobals::ElemCol);
        g->FrameCircle({}, kRadius);
        g->SetSmoothing(smoothing);
        call.DrawOrigin(*this);
    }
}

void PatchLayer::DrawThroughMask(MeshLayer& target, const LayerDrawCall& call) {
    XGraphics* g = call.fGraphics;
    g->PushMask(false);
    g->SetDrawMode(kDrawAddToMask);
    // The box gathers the circle alone; it is switched off again before the target is drawn.
    g->UseBBox(true);
    g->ClearBBox();
    {
        LayerSpace space(g);
        space.Enter(*this, call.fDoc);
        g->SetColor(255, 255, 255);
        g->FillCircle({}, kRadius);
    }
    g->UseBBox(false);

    // With the circle off the image the target need not be drawn, but the mask is still popped
    // below.
    if (IsBoxOnScreen(*g)) {
        const int ownMode = target.MaskingMode();
        // Fills go first, because they have to be out of the mask before the strokes are drawn
        // through it. They change the mask without being seen.
        for (const bool outlines : {false, true}) {
            const PartsShown parts(target, outlines ? kShowStrokesOnly : kShowFillsOnly);
            target.SetMaskingMode(outlines ? MM_MASKED : MM_SUB_MASK_INVIS);
            call.Draw(target);
        }
        // The masking mode belongs to the target, which is also drawn in its own right, so it gets
        // its own mode back.
        target.SetMaskingMode(ownMode);
    }
    g->SetDrawMode(kDrawNormal);
    g->PopMask();
}

void PatchLayer::RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* image, const QK_image* scratch, int pass,
                          VexoRenderOptions* options) {
    const RenderContext context{doc, g, image, scratch, options};
    // Done ahead of the early returns, so that a mask left from an earlier render cannot reach
    // this one's later passes.
    if (pass == kCirclePass)
        fMask.reset();
    MeshLayer* target = VectorTarget();
    const bool seeThrough =
        options->fRenderStyle && options->fRenderStyle->fFillStyle == RS_FILL_BACKGROUND_SHOWTHROUGH;
    if (!target || options->fShadowPass || seeThrough)
        return;
    const ScopedValue bone(fParentBone, BoneToFollow(*target));
    SetCurFrameFromDoc(doc);

    // When the patch is hidden, the circle pass falls to the second branch, where the fresh reset
    // has left no mask. The fills and outlines passes then find none either.
    if (pass == kCirclePass && IsFullyVisible(doc, true, false, -1))
        RenderCircle(context);
    else if (fMask && target->IsFullyVisible(doc, true, false, -1))
        RenderTarget(*target, pass == kOutlinesPass, context);
    if (pass == kOutlinesPass)
        fMask.reset();
}

/// Makes the mask, unless the circle is off the screen.
void PatchLayer::RenderCircle(const RenderContext& context) {
    XGraphics& g = *context.fGraphics;
    LayerImage circle(g.Width(), g.Height());
    LayerSpace space(&g);
    space.Enter(*this, context.fDoc);

    QK_Graphics onCircle(circle);
    onCircle.BeginDraw();
    onCircle.ApplyMatrix(g.CurrentTransform());
    onCircle.EnableExternalRaster(g.Smoothing());
    onCircle.SetColor(255, 255, 255);
    onCircle.FillCircle({}, kRadius);
    onCircle.EndDraw();
    // Nothing was painted, so no mask is made and the target is not rendered in the later passes.
    if (!onCircle.TouchedRect())
        return;
    circle.Touch(*onCircle.TouchedRect());
    fMask = std::make_unique<CoverageMask>(context.fTarget->width, context.fTarget->height, false);
    fMask->Add(circle);
}

void PatchLayer::RenderTarget(MeshLayer& target, bool outlines, const RenderContext& context) {
    // The target is set to the document's frame here, since this pass cannot count on it having
    // been drawn before.
    target.SetCurFrameFromDoc(context.fDoc);
    // These would draw outside the target's own shapes.
    const ScopedValue shadow(target.fLayerShadow.value, false);
    const ScopedValue perspectiveShadow(target.fPerspectiveShadow.value, false);
    const ScopedValue outline(target.fLayerOutline.value, false);
    const ScopedValue trail(target.fMotionBlur.value, false);
    // Set up before the rendering, so that its passes see only the part that is wanted.
    const PartsShown parts(target, outlines ? kShowStrokesOnly : kShowFillsOnly);

    LayerRendering rendering(target, context);
    // The target gets an image of its own, of the mask's size, so that the two can be combined
    // pixel by pixel.
    rendering.ForceImage(context.fTarget->width, context.fTarget->height);
    // Either can lack its memory; the pass then leaves the picture as it is.
    if (!rendering.Image().IsValid() || !fMask->IsValid())
        return;
    rendering.RenderPasses();
    rendering.ApplyEffects();
    // Only the alphas are taken away, and dividing leaves them as they are.
    if (!outlines)
        return fMask->Subtract(rendering.Image());
    // Only the outlines get this far; the fills never reach the picture. The mask has to be
    // applied before the blend, or strokes would show outside the circle and over the fills.
    rendering.Straighten();
    fMask->Apply(rendering.Image());
    rendering.Blend();
}
