/*
 * Takes one layer from its passes to the target, through an image of its own when the layer asks
 * for one or one is forced. Construction calls PreRender, the passes draw, ApplyEffects finishes
 * the image, and Blend lays it down. Two facts travel with the image: the touched rectangle, which
 * limits the work and must cover all non-zero bytes, and whether the colours are still
 * premultiplied, which decides if they need dividing. Image and target coordinates differ by
 * Offset.
 */
#include "engine/layer/base/layer_rendering.h"

#include <iterator>
#include <utility>

#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/base/vexo_render_options.h"
#include "gfx/image/alpha_rows.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr int kBlendingModes = BM_LUMINOSITY + 1;

void RenderOnePass(VexoLayer& layer, int pass, const RenderContext& context) {
    layer.RenderMe(context.fDoc, context.fGraphics, context.fTarget, context.fScratch, pass, context.fOptions);
    // A layer that does not report where it draws counts as having drawn everywhere; with no
    // record, its pixels would be neither blended nor cleared.
    if (!layer.ReportsTouchedPixels())
        LayerImage::TouchAll(context.fTarget);
}

}  // namespace

// PreRender may set fImage up during construction, so fImage must stay declared before
// fHasEffects.
LayerRendering::LayerRendering(VexoLayer& layer, const RenderContext& context)
    : fLayer(layer),
      fContext(context),
      fHasEffects(layer.PreRender(context.fDoc, context.fGraphics, context.fTarget, context.fScratch, &fImage,
                                  context.fOptions)) {}

void LayerRendering::ForceImage(int width, int height) {
    if (!fImage.IsValid())
        fImage.Initialize(width, height, 32);
}

int LayerRendering::Offset() const {
    // With a margin of 20, the image's pixel (20, 20) lands on the target's (0, 0).
    const bool oversized = fImage.Width() > fContext.fTarget->width || fImage.Height() > fContext.fTarget->height;
    return oversized ? -fContext.fOptions->fImageMargin : 0;
}

void LayerRendering::RenderPasses() {
    for (int pass = 0, passes = fLayer.CountRenderPasses(); pass < passes; ++pass)
        RenderPass(pass);
}

void LayerRendering::RenderPass(int pass) {
    if (!fImage.IsValid())
        return RenderOnePass(fLayer, pass, fContext);

    const ScopedValue detached(fContext.fOptions->fAuxGraphics, nullptr);
    // Effects would change a picture of what lies beneath along with the layer's own.
    const bool overTarget = fLaidNormally && !fHasEffects && fImage.Width() == fContext.fTarget->width &&
                            fImage.Height() == fContext.fTarget->height;
    const ScopedValue laidOver(fContext.fOptions->fLaidOver, overTarget ? fContext.fTarget : nullptr);
    RenderContext offscreen = fContext;
    offscreen.fTarget = fImage.Image();
    RenderOnePass(fLayer, pass, offscreen);
}

void LayerRendering::ApplyEffects() {
    // PostRender's result says whether the colours are still premultiplied; without effects it is
    // not called and they count as premultiplied.
    const bool premultiplied = !fHasEffects || fLayer.PostRender(fContext.fDoc, fContext.fGraphics, fContext.fTarget,
                                                                 &fImage, fContext.fScratch, fContext.fOptions);
    fPremultiplied = premultiplied && fImage.IsValid();
}

void LayerRendering::Straighten() {
    // The flag is cleared as it is read, since dividing by alpha twice would make the colours too
    // bright.
    if (!std::exchange(fPremultiplied, false))
        return;
    const QK_image touched = fImage.TouchedView();
    QK_ImageOps::PrepForBlackAlpha(&touched);
}

void LayerRendering::Blend(bool accumulateAlpha, const AlphaPlane* scale) {
    if (!fImage.IsValid())
        return;
    fLayer.PrepForBlending(fImage.Image(), fContext.fTarget, fContext.fDoc->BackCol(), -Offset());
    // The other modes need straight colour. They leave the image's pixels and its touched record
    // in place.
    if (!BlendsNormally(fLayer.BlendingMode())) {
        Straighten();
        return BlendLayerImage(fImage, fContext.fTarget, Offset(), fLayer.BlendingMode(), accumulateAlpha);
    }
    if (!fImage.Touched())
        return;

    // In one pass over each part of the image: its coverage gathered or the image divided and scaled, laid on the
    // target and cleared.
    const QK_Rect touched = *fImage.Touched();
    // The target's bounds in image coordinates: with an offset of -20 they begin at (20, 20).
    QK_Rect reach = fContext.fTarget->Bounds();
    reach.OffsetBy(-Offset(), -Offset());
    const QK_Rect laid = touched.Intersection(reach);
    if (!laid.IsNormal())
        return fImage.ClearTouched();
    const auto lay = [&](const QK_Rect& part, const QK_image* plane) {
        const QK_Rect inImage = part.Intersection(reach);
        if (!inImage.IsNormal())
            return;
        QK_Rect inTarget = inImage;
        inTarget.OffsetBy(Offset(), Offset());
        LayImage(fImage.View(inImage), plane, plane && scale->fGathers, fContext.fTarget->View(inTarget),
                 fPremultiplied, accumulateAlpha);
    };
    // Without a valid plane this is a rectangle that is not normal, and the touched part is laid
    // with no plane.
    const QK_Rect scaled = scale && scale->fPlane.IsValid() ? touched.Intersection(scale->fAt) : QK_Rect{0, 0, -1, -1};
    if (scaled.IsNormal()) {
        QK_Rect inPlane = scaled;
        // From image to plane coordinates: with fAt.left at 30, a part that starts at 50 starts at
        // 20 in the plane.
        inPlane.OffsetBy(-scale->fAt.left, -scale->fAt.top);
        const QK_image plane = scale->fPlane.View(inPlane);
        lay(scaled, &plane);
        for (const QK_Rect& margin : MarginsAround(touched, scaled)) {
            if (margin.IsNormal())
                lay(margin, nullptr);
        }
    } else {
        lay(touched, nullptr);
    }
    // What lies beyond the target was not laid and so not cleared. It must be cleared before the
    // record is dropped, or old pixels would go back to a pool whose images have to be all 0.
    for (const QK_Rect& margin : MarginsAround(touched, laid)) {
        const QK_image beyond = fImage.View(margin);
        QK_ImageOps::Clear(&beyond, rgb_color{});
    }
    fImage.ForgetTouched();
    QK_Rect place = laid;
    place.OffsetBy(Offset(), Offset());
    LayerImage::Touch(fContext.fTarget, place);
}

void RenderLayer(VexoLayer& layer, const RenderContext& context) {
    LayerRendering rendering(layer, context);
    rendering.RenderPasses();
    rendering.ApplyEffects();
    rendering.Blend();
}

void RenderAllPasses(VexoLayer& layer, const RenderContext& context) {
    for (int pass = 0, passes = layer.CountRenderPasses(); pass < passes; ++pass)
        RenderOnePass(layer, pass, context);
}

bool BlendsNormally(int blendingMode) {
    // The range check also keeps unknown modes from indexing past the table in BlendLayerImage.
    return blendingMode == BM_NORMAL || blendingMode < 0 || blendingMode >= kBlendingModes;
}

void BlendLayerImage(const LayerImage& image, const QK_image* target, int offset, int blendingMode,
                     bool accumulateAlpha) {
    using Ops = QK_ImageOps;
    // Indexed by BM_ value, so the order must match the modes; the assertion below checks only the
    // count.
    constexpr Ops::BlendFunction kBlends[] = {Ops::BlitAlpha, Ops::BlitMultiply,   Ops::BlitScreen, Ops::BlitOverlay,
                                              Ops::BlitAdd,   Ops::BlitDifference, Ops::BlitHue,    Ops::BlitSaturation,
                                              Ops::BlitColor, Ops::BlitLuminosity};

    if (!image.Touched())
        return;
    // Only the touched view is passed on, so its corner is what gets placed: a touched part from
    // 30 goes to 10 with an offset of -20.
    QK_Rect place = *image.Touched();
    place.OffsetBy(offset, offset);
    const QK_image touched = image.TouchedView();
    static_assert(std::size(kBlends) == kBlendingModes);
    kBlends[BlendsNormally(blendingMode) ? BM_NORMAL : blendingMode](&touched, target, place.left, place.top,
                                                                     accumulateAlpha);
    LayerImage::Touch(target, place);
}

void BeginSecondContext(XGraphics& second, XGraphics& original, const VexoRenderOptions& options) {
    second.AttachToImage(original.Image());
    second.SetViewMode(VIEW_MODE_VECTOR);
    second.SetViewZoom(original.ViewZoom());
    second.SetSmoothing(options.fAntialias);
    second.SetBezierTolerance(options.BezierTolerance());
    second.BeginDraw();
}
