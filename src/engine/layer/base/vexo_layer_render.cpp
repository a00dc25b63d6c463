/*
 * Prepares a layer for drawing and finishes it afterwards. PreRender brings the layer to the
 * document's frame, draws its motion ghosts and decides whether it needs an image of its own;
 * PostRender hands that image to LayerEffects. Ghosts are renders of the same layer at earlier
 * frames, so the trail changes the document's frame, the layer's frame and the shared options, and
 * then puts them back. The masking functions turn a masking mode into draw flags.
 */
#include <algorithm>

#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/layer_effects.h"
#include "engine/layer/base/layer_rendering.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/group_layer.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/qk_image_cache.h"

namespace {

/// Renders the layer as it is at the document's frame, blurred and faded, into the context's target.
void RenderGhost(VexoLayer& layer, RenderContext context, int blurSize, float opacity) {
    XGraphics g;
    BeginSecondContext(g, *context.fGraphics, *context.fOptions);
    context.fGraphics = &g;
    LayerRendering rendering(layer, context);
    rendering.ForceImage(g.Width(), g.Height());

    const int frame = context.fDoc->CurFrame();
    QK_Matrix parents;
    layer.GetParentTransform(frame, &parents, context.fDoc);
    g.Push();
    layer.ApplyCameraImmuneParentTransform(frame, &g);
    g.ApplyMatrix(parents);
    g.ApplyMatrix(layer.fParticleTransform);
    rendering.RenderPasses();
    g.Pop();

    const ScopedValue flattened(context.fOptions->fPsdWriter, nullptr);
    rendering.Finish();
    LayerImage& image = rendering.Image();
    if (std::optional<QK_Rect> reach = image.Touched(); reach && blurSize > 0) {
        // A negative inset widens the touched area by the blur's reach; otherwise the blur would
        // be cut off at the edge of what was drawn.
        reach->InsetBy(-QK_ImageOps::BlurQuickReach(blurSize), -QK_ImageOps::BlurQuickReach(blurSize));
        image.Touch(*reach);
        const QK_image touched = image.TouchedView();
        QK_ImageOps::BlurQuick(&touched, blurSize);
    }
    const QK_image touched = image.TouchedView();
    QK_ImageOps::RescaleAlpha(&touched, 0, 255, RoundToByte(opacity * 255));
    rendering.Blend();
    g.EndDraw();
}

// The clearing modes give the same flags as their plain counterparts, since SetDrawModeForMasking
// does the clearing. The INVIS modes differ from the visible ones by lacking kDrawMasked.
unsigned DrawModeFor(int maskingMode) {
    switch (maskingMode) {
        case MM_NOTMASKED: return kDrawOuterMasked;
        case MM_ADD_MASK:
        case MM_CLEAR_ADD_MASK: return kDrawAddToMask | kDrawMasked;
        case MM_ADD_MASK_INVIS:
        case MM_CLEAR_ADD_MASK_INVIS: return kDrawAddToMask;
        case MM_SUB_MASK: return kDrawClearFromMask | kDrawMasked;
        case MM_SUB_MASK_INVIS: return kDrawClearFromMask;
        default: return kDrawMasked;
    }
}

}  // namespace

bool VexoLayer::PreRender(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch,
                          LayerImage* layerImage, VexoRenderOptions* options) {
    SetCurFrameFromDoc(doc);
    if (!options->fLayerEffects)
        return false;
    // fInMotionBlur is set while ghosts are drawn, so a nested call starts no trail of its own.
    if (fMotionBlur.value && !fInMotionBlur)
        RenderMotionTrail({doc, g, target, scratch, options});
    // Must precede NeedsOwnImage, which counts a valid cache as an effect.
    if (!fHsvImage.IsEmpty() && !fHsvImageCache.IsValid())
        QK_ImageCache::Instance()->LoadImage(fHsvImage, &fHsvImageCache, 0, true);
    // The result is also false when Initialize returns anything but 0, so true means that
    // `layerImage` was set up.
    return NeedsOwnImage(doc, *options) && layerImage->Initialize(g->Width(), g->Height(), 32) == 0;
}

bool VexoLayer::NeedsOwnImage(VexoDoc* doc, const VexoRenderOptions& options) {
    const bool maskedGroup = (LayerType() == LT_GROUP || LayerType() == LT_BONE) &&
                             static_cast<GroupLayer*>(this)->GetGroupMask() != GROUP_MASK_NONE;
    const bool hasEffect = fLayerOutline.value || fLayerShadow.value || fLayerShading.value ||
                           fPerspectiveShadow.value || fLayerColorOn.value || fHsvImageCache.IsValid() ||
                           fAmbientOcclusion.value >= kEpsilon || fThreshold.value * 255 > kEpsilon ||
                           fBlur.value + DepthOfFieldBlur(doc) >= kEpsilon ||
                           LayerEffects::StyleFor(*this, options) != RS_LAYER_NORMAL;
    // An alpha of 0.99 gives 252.45 and needs an image; 0.999 gives 254.7 and counts as opaque.
    return hasEffect || maskedGroup || fAlpha.value * 255 < 254.5f || fBlendingMode != BM_NORMAL || Is3DType() ||
           options.fPsdWriter;
}

void VexoLayer::RenderMotionTrail(const RenderContext& context) {
    VexoDoc& doc = *context.fDoc;
    const int count = RoundToInt(fMotionBlurFrames.value);
    const int skip = RoundToInt(fMotionBlurSkip.value);
    const int shownFrame = CurDocFrame();
    if (count <= 0 || skip <= 0 || shownFrame <= 0)
        return;
    // The radius is a fraction of the document's height: 0.02 of 1080 gives 21.6, rounded to 22.
    const int blurSize = std::min(RoundToInt(float(doc.Height()) * fMotionBlurRadius.value), doc.Height());
    const float newest = fMotionBlurAlphaStart.value;
    const float oldest = fMotionBlurAlphaEnd.value;

    // The frame's own depth buffer must not see the ghosts.
    std::shared_ptr<QK_Raster3D> raster;
    raster.swap(context.fOptions->fRaster3D);
    const ScopedValue inTrail(fInMotionBlur, true);
    const int docFrame = doc.CurFrame();

    // Oldest first, so that newer ghosts lie over older ones. The count is cut so that no ghost
    // falls before frame 1: at frame 10 with skip 3 and count 5, (10 - 1) / 3 leaves 3 ghosts, at
    // frames 1, 4 and 7.
    for (int age = std::min(count, (shownFrame - 1) / skip); age > 0; --age) {
        doc.SetCurFrame(shownFrame - age * skip, false);
        // The fade runs over the requested count, not the cut one: with count 5, newest 0.8 and
        // oldest 0.2, ages 3, 2 and 1 get 0.5, 0.65 and 0.8. A count of 1 is handled apart because
        // it would divide by zero.
        const float opacity = count == 1 ? newest : oldest + (newest - oldest) * float(count - age) / float(count - 1);
        RenderGhost(*this, context, blurSize, opacity);
    }

    doc.SetCurFrame(docFrame, false);
    // The layer's frame can differ from the document's, as SetCurFrameFromDoc leaves layers under
    // a particle layer alone.
    SetCurFrame(shownFrame);
    context.fOptions->fRaster3D = std::move(raster);
}

bool VexoLayer::PostRender(VexoDoc* doc, XGraphics* g, const QK_image* target, LayerImage* layerImage,
                           const QK_image* scratch, VexoRenderOptions* options) {
    return LayerEffects(*this, {doc, g, target, scratch, options}, *layerImage).Apply();
}

float VexoLayer::DepthOfFieldBlur(VexoDoc* doc) {
    float focus = 0;
    float range = 0;
    float blur = 0;
    const bool affected = LayerType() == LT_VECTOR || LayerType() == LT_IMAGE || LayerType() == LT_3D;
    if (!affected || fImmuneToCamera || fImmuneToDof || !doc->GetDepthOfField(&focus, &range, &blur))
        return 0;

    QK_Matrix toDocument;
    GetFullTransform(CurDocFrame(), &toDocument, nullptr);
    const float distance = (toDocument.Transformed(QK_Vector3(fOrigin)) - doc->fCameraTrack.value).Mag();
    // With focus 10 and range 4 the sharp zone runs from 8 to 12. Distance 4 gives half the blur,
    // 36 gives (36 - 12) / 48, also half, and 60 or more gives all of it. Neither division meets
    // zero: a distance is not negative, so the first needs `nearest` above 0, and a `farthest` of
    // 0 or less takes the full blur.
    const float nearest = focus - range * 0.5f;
    const float farthest = focus + range * 0.5f;
    if (distance < nearest)
        return blur * (1 - distance / nearest);
    if (distance <= farthest)
        return 0;
    // The blur is full at five times the far limit.
    return distance >= 5 * farthest ? blur : blur * (distance - farthest) / (4 * farthest);
}

unsigned VexoLayer::SetMaskDrawMode(XGraphics* g, const VexoRenderOptions* options) const {
    if (!(EffectiveQualityFlags(options) & LDQ_MASKING))
        return SetDrawModeForMasking(g, MM_NOTMASKED);

    // Inside a group without a mask, a layer takes the group's mode in the mask around it; inside groups without a
    // mask nested in each other, that of the outermost, whose whole picture the masked group places.
    const VexoLayer* placed = this;
    // For an image in unmasked group A, in unmasked group B, in masked group C, the climb ends at
    // B, whose masking mode then applies.
    while (placed->fParent && static_cast<GroupLayer*>(placed->fParent)->GetGroupMask() == GROUP_MASK_NONE)
        placed = placed->fParent;
    // The group has cleared the mask, once for all that it holds.
    int mode = placed->fMaskingMode;
    // If the children cleared as well, each would wipe what its siblings had added to the mask.
    if (placed != this && mode == MM_CLEAR_ADD_MASK)
        mode = MM_ADD_MASK;
    else if (placed != this && mode == MM_CLEAR_ADD_MASK_INVIS)
        mode = MM_ADD_MASK_INVIS;
    return SetDrawModeForMasking(g, mode);
}

unsigned VexoLayer::SetDrawModeForMasking(XGraphics* g, int maskingMode) {
    if (maskingMode == MM_CLEAR_ADD_MASK || maskingMode == MM_CLEAR_ADD_MASK_INVIS)
        g->ClearMask();
    const unsigned drawMode = DrawModeFor(maskingMode);
    g->SetDrawMode(drawMode);
    return drawMode;
}
