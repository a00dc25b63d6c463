#include "engine/layer/base/layer_rendering.h"

#include <iterator>

#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/base/vexo_render_options.h"
#include "gfx/image/qk_image_ops.h"

namespace {

void RenderOnePass(VexoLayer& layer, int pass, const RenderContext& context) {
    layer.RenderMe(context.fDoc, context.fGraphics, context.fTarget, context.fScratch, pass, context.fOptions);
    if (!layer.ReportsTouchedPixels())
        LayerImage::TouchAll(context.fTarget);
}

}  // namespace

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
    RenderContext offscreen = fContext;
    offscreen.fTarget = fImage.Image();
    RenderOnePass(fLayer, pass, offscreen);
}

void LayerRendering::Finish() {
    if (fHasEffects) {
        fLayer.PostRender(fContext.fDoc, fContext.fGraphics, fContext.fTarget, &fImage, fContext.fScratch,
                          fContext.fOptions);
    } else {
        const QK_image touched = fImage.TouchedView();
        QK_ImageOps::PrepForBlackAlpha(&touched);
    }
}

void LayerRendering::Blend(bool accumulateAlpha) {
    if (!fImage.IsValid())
        return;
    fLayer.PrepForBlending(fImage.Image(), fContext.fTarget, fContext.fDoc->BackCol(), -Offset());
    BlendLayerImage(fImage, fContext.fTarget, Offset(), fLayer.BlendingMode(), accumulateAlpha);
}

void RenderLayer(VexoLayer& layer, const RenderContext& context) {
    LayerRendering rendering(layer, context);
    rendering.RenderPasses();
    rendering.Finish();
    rendering.Blend();
}

void RenderAllPasses(VexoLayer& layer, const RenderContext& context) {
    for (int pass = 0, passes = layer.CountRenderPasses(); pass < passes; ++pass)
        RenderOnePass(layer, pass, context);
}

void BlendLayerImage(const LayerImage& image, const QK_image* target, int offset, int blendingMode,
                     bool accumulateAlpha) {
    using Ops = QK_ImageOps;
    constexpr Ops::BlendFunction kBlends[] = {Ops::BlitAlpha, Ops::BlitMultiply,   Ops::BlitScreen, Ops::BlitOverlay,
                                              Ops::BlitAdd,   Ops::BlitDifference, Ops::BlitHue,    Ops::BlitSaturation,
                                              Ops::BlitColor, Ops::BlitLuminosity};

    if (!image.Touched())
        return;
    QK_Rect place = *image.Touched();
    place.OffsetBy(offset, offset);
    const QK_image touched = image.TouchedView();
    const bool known = blendingMode >= 0 && blendingMode < std::ssize(kBlends);
    kBlends[known ? blendingMode : BM_NORMAL](&touched, target, place.left, place.top, accumulateAlpha);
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
