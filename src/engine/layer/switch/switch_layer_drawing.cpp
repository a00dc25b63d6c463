#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/layer_rendering.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/layer_draw_call.h"
#include "engine/layer/group/layer_space.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/switch/transition.h"
#include "engine/render/render_job.h"
#include "engine/skeleton/skeleton.h"
#include "gfx/image/alpha_rows.h"
#include "gfx/image/qk_image_ops.h"

namespace {

/// Whether the frame keeps its alpha, as a see-through export and a movie with alpha do: then a transition must too,
/// or the frames of one export would differ in their background.
bool KeepsAlpha(const RenderContext& context) {
    return context.fOptions && FramesKeepAlpha(*context.fOptions);
}

bool BlendsOtherwise(const VexoLayer* child) {
    return child && !BlendsNormally(child->BlendingMode());
}

/// Whether the transition moves the lightness of every pixel, as the fades do. Over art, it must move that of the
/// art itself: the pixels that the children leave clear would otherwise take the faded background's colour, with as
/// much cover as it needs to show over the background, which over a black background is none, so that the art
/// beneath a fade to black stayed lit while the children went black.
bool FadesEveryPixel(int id) {
    return id == kTransitionFadeToBlack || id == kTransitionFadeToWhite;
}

/// What a picture of a transition starts from.
struct Ground {
    bool fSeeThrough;  ///< Nothing, rather than the document's colour, opaque.
    bool fClear;  ///< The target is a layer image fresh from the pool, so nothing is there yet: only what the child
                  ///< touches needs clearing when it goes back.
    const QK_image* fBeneath = nullptr;  ///< A copy of this, of the target's size, in place of either.
    /// Whether the child blends with `fBeneath` by its own mode, as it does with the target outside the transition.
    /// Where the target is an image of the switch's own, the child is laid on nothing there, so as the normal mode.
    bool fBlendsWithBeneath = true;
};

/// Makes the context's target a picture of a child (may be null) on the frame's background: the document's colour,
/// opaque, or nothing where the transition is composed see-through. On a copy of what lies beneath, the child is
/// laid by its own mode, as it is laid there outside the transition.
void RenderOnBackground(VexoLayer* child, VexoLayer& parent, const RenderContext& context, const Ground& ground) {
    const bool seeThrough = ground.fSeeThrough;
    rgb_color background = seeThrough ? rgb_color{} : context.fDoc->BackCol();
    background.a = seeThrough ? 0 : 255;
    const QK_image* beneath = ground.fBeneath;
    if (beneath)
        QK_ImageOps::Blit(beneath, context.fTarget);
    else if (!seeThrough || !ground.fClear)
        QK_ImageOps::Clear(context.fTarget, background);
    if (beneath || !seeThrough || !ground.fClear)
        LayerImage::TouchAll(context.fTarget);
    if (!child)
        return;

    LayerSpace space(context);
    space.Enter(parent, context.fDoc);
    LayerRendering rendering(*child, context);
    rendering.ForceImage(context.fGraphics->Width(), context.fGraphics->Height());
    rendering.RenderPasses();
    rendering.ApplyEffects();
    if (beneath && ground.fBlendsWithBeneath)
        return rendering.Blend();
    // Laid in one pass, its colours divided on the way, where the child's own mode is the normal one. Over the
    // background or nothing, any other mode shows as the normal one does where nothing lies beneath the switch.
    if (BlendsNormally(child->BlendingMode()))
        return rendering.Blend(seeThrough);
    rendering.Straighten();
    BlendLayerImage(rendering.Image(), context.fTarget, rendering.Offset(), BM_NORMAL, seeThrough);
}

}  // namespace

void SwitchLayer::DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode,
                         VexoLayer* current, VexoDrawStatus* status, VexoRenderOptions* options) {
    LayerDrawCall call{doc, g, target, mode, current, status, options};
    SetCurFrameFromDoc(doc);
    const OnionSkinScope onionSkin(call, *this);
    // An onion skin shows the child that is keyed at its frame, not the one being edited.
    if (mode->fType == kDrawOnionSkin && IsMyChild(current))
        call.fCurrent = this;
    if (doc->CurFrame() == 0 && !KeepsTrialPose(*doc)) {
        RestoreKeyedPose();
        fSwitchValues.SetCurFrame(TotalTimingOffset());
    }
    Skeleton()->UpdateBoneMatrix();
    RunLayerScript();
    LayerSpace space(g);
    space.Enter(*this, doc);

    if (call.IsOverlay() && current == this)
        return DrawOwnOverlay(call);
    VexoLayer* edited = ChildHolding(call.fCurrent);
    VexoLayer* child = edited ? edited : ChildFor(fSwitchValues.value);
    if (!child)
        return;
    if (!call.IsOverlay())
        return call.DrawChild(*child, child == doc->DrawingLayer());
    call.DrawOverlayIn(*child);
    if (child == current)
        DrawOverlayForCurrent(call, child->LayerType() == LT_VECTOR);
}

void SwitchLayer::RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int,
                           VexoRenderOptions* options) {
    SetCurFrameFromDoc(doc);
    const RenderContext context{doc, g, target, scratch, options};
    const int key = fSwitchValues.GetClosestKeyID(fCurFrame);
    if (key + 1 < fSwitchValues.CountKeys()) {
        InterpSetting interp;
        fSwitchValues.GetKeyInterpByID(key, interp);
        const int end = fSwitchValues.GetKeyWhen(key + 1);
        const int64_t remaining = int64_t{end} - fCurFrame;
        if (IsTransition(interp.interpMode) && remaining <= interp.hold)
            return RenderTransition(context, interp.interpMode, end, 1 - float(remaining) / float(interp.hold));
    }
    if (VexoLayer* child = ChildToRender(doc)) {
        LayerSpace space(context);
        space.Enter(*this, doc);
        RenderLayer(*child, context);
    }
}

VexoLayer* SwitchLayer::ChildToRender(VexoDoc* doc) const {
    VexoLayer* child = ChildFor(fSwitchValues.value);
    return child && child->IsFullyVisible(doc, true, false, -1) ? child : nullptr;
}

/// How far the frame lies inside `target` on each side: a panel renders into a picture with the effects' margin around
/// the frame, a layer at the top into the frame itself.
static int FrameMargin(int size, const QK_BaseImage* frame, bool across) {
    if (!frame || !frame->IsValid())
        return 0;
    return std::max(0, (size - (across ? frame->Width() : frame->Height())) / 2);
}

/// Whether the switch lies beneath all else in the frame, as a story's page switch does: only then may a transition
/// cover the whole frame with the background. A document sorted by depth draws its farthest layer first, which need
/// not be its first one.
bool SwitchLayer::LiesBeneathAll(const VexoDoc& doc) const {
    if (Parent() || doc.CountLayers() == 0)
        return false;
    return (doc.IsDepthSorted() ? doc.LayerByDepth(0) : doc.Layer(0)) == this;
}

/// `endFrame` is the layer frame of the next key. The incoming child looks as it will there. A switch over other art,
/// in a panel or a group or above other layers, composes its transition apart and lays it over that art, which would
/// otherwise be covered by the background, or cleared, for the length of the transition. Where a child blends with
/// that art otherwise than normally, or the transition fades, both pictures hold the art with the child blended on it,
/// and the composed one takes the art's place: a fade darkens or lightens the art with the children, as a page's does.
void SwitchLayer::RenderTransition(const RenderContext& context, int id, int endFrame, float progress) {
    VexoDoc* doc = context.fDoc;
    const QK_image& target = *context.fTarget;
    const bool beneathAll = LiesBeneathAll(*doc);
    const bool seeThrough = KeepsAlpha(context) || !beneathAll;
    VexoLayer* const shown = ChildToRender(doc);
    VexoLayer* const next = ChildFor(fSwitchValues.GetValue(endFrame));
    const QK_image* beneath =
        !beneathAll && (BlendsOtherwise(shown) || BlendsOtherwise(next) || FadesEveryPixel(id)) ? &target : nullptr;
    // In a panel the target is an image of the switch's own, with nothing of the panel's art: a fade takes that art
    // from the target that the panel lays the image on. Blending children still blend only in the switch's image.
    LayerImage under;
    const QK_image* laidOver = context.fOptions->fLaidOver;
    const bool fadesArtUnder = beneath && FadesEveryPixel(id) && laidOver && laidOver->width == target.width &&
                               laidOver->height == target.height &&
                               under.Initialize(target.width, target.height, 32) == 0;
    if (fadesArtUnder) {
        QK_ImageOps::Blit(laidOver, under);
        QK_ImageOps::BlitAlpha(&target, under, 0, 0, true);
        beneath = under;
    }
    LayerImage composed;
    RenderContext outgoing = context;
    if (!beneathAll) {
        if (composed.Initialize(target.width, target.height, 32) != 0)
            return;
        outgoing.fTarget = composed;
    }
    RenderOnBackground(shown, *this, outgoing, {seeThrough, !beneathAll, beneath, !fadesArtUnder});
    LayerImage incoming(target.width, target.height);
    if (!incoming.IsValid())
        return;

    const int shownFrame = doc->CurFrame();
    RenderContext offscreen = context;
    offscreen.fTarget = incoming;
    doc->SetCurFrame(SaturateToInt(int64_t{endFrame} - TotalTimingOffset()), false);
    RenderOnBackground(next, *this, offscreen, {seeThrough, true, beneath, !fadesArtUnder});
    doc->SetCurFrame(shownFrame, false);
    const VexoRenderOptions& options = *context.fOptions;
    const auto compose = [&](const QK_image* in, const QK_image* out) {
        ComposeTransition(id, progress, in, out, !seeThrough, doc->BackCol(),
                          FrameMargin(target.width, options.fImage, true),
                          FrameMargin(target.height, options.fImage, false));
    };
    if (beneathAll)
        return compose(incoming, outgoing.fTarget);

    // Both pictures are clear outside what their children touched, and most transitions leave such pixels clear.
    if (incoming.Touched())
        composed.Touch(*incoming.Touched());
    if (!composed.Touched() && KeepsClearPixelsClear(id))
        return;
    const QK_Rect drawn = KeepsClearPixelsClear(id) ? *composed.Touched() : target.Bounds();
    if (ComposesPixelByPixel(id)) {
        const QK_image in = incoming.View(drawn), out = composed.View(drawn);
        compose(&in, &out);
    } else {
        compose(incoming, composed);
    }
    composed.Touch(drawn);
    if (beneath) {
        QK_ImageOps::Blit(composed, context.fTarget);
        return LayerImage::TouchAll(context.fTarget);
    }
    // The composed colours are divided as they are laid, which leaves the composed picture clear.
    LayImage(composed.View(drawn), nullptr, false, target.View(drawn), true, true);
    composed.ForgetTouched();
    LayerImage::Touch(context.fTarget, drawn);
}
