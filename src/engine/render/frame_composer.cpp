/*
 * Renders one document frame in short turns between which the caller regains control. Begin
 * prepares the buffers, empties the output and lists the layers; each RenderABit then draws a
 * whole layer in fast mode, or else one pass of the current layer. Outside fast mode, one
 * LayerRendering lasts from a layer's first pass until FinishLayer has applied its effects and
 * blended it. The options are held by pointer from Begin onward, so they must outlive the frame's
 * rendering.
 */
#include "engine/render/frame_composer.h"

#include <utility>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/render/render_job.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/qk_raster3d.h"
#include "media/image/psd/qk_psd_writer.h"

namespace {

/// Effects draw on what lies beyond the frame's edges.
int MarginFor(const VexoRenderOptions& options) {
    if (options.fFastRender)
        return 0;
    if (!options.fShapeEffects && !options.fLayerEffects)
        return 2;
    return options.fExtraSmooth ? 256 : 64;
}

int FastQualityFlags(const VexoRenderOptions& options) {
    return LDQ_FILLS | LDQ_OUTLINES | LDQ_IMAGES_HQ | LDQ_MASKING | LDQ_TRANSPARENCY |
           (options.fAntialias ? LDQ_ANTIALIASING : 0) | (options.fShapeEffects ? LDQ_SHAPE_EFFECTS : 0);
}

/// A top-level layer has the camera in its own transform. A nested one that is rendered alone is given this.
QK_Matrix PlainCamera(VexoDoc& doc) {
    const QK_Vector3 eye = doc.fCameraTrack.GetValue(doc.CurFrame());
    QK_Matrix matrix;
    // Zoom divides the field of view, so a zoom of 2 halves the angle.
    matrix.Perspective(kDefaultFieldOfView / doc.fCameraZoom.GetValue(doc.CurFrame()), 0.1f, 10000, 1);
    matrix.Translate(-eye.x, -eye.y, -eye.z);
    return matrix;
}

}  // namespace

bool FrameComposer::Begin(VexoRenderOptions& options) {
    fOptions = &options;
    // Drops a layer left half done by an earlier frame before the indices return to the start.
    fRendering.reset();
    fLayerIndex = 0;
    fPass = 0;
    options.fQualityFlags = FastQualityFlags(options);
    // RenderABit relies on a Begin that returned true, since the layers are chosen only at its
    // end.
    if (!options.fImage || !options.fImage->IsValid() || !AttachGraphics())
        return false;

    fGraphics.SetViewMode(VIEW_MODE_VECTOR);
    fGraphics.SetSmoothing(options.fAntialias);
    fGraphics.EnableExternalRaster(options.fAntialias && !options.fFastRender);
    fGraphics.SetBezierTolerance(options.BezierTolerance());
    // Seeding with the frame number keeps the random sequence independent of which frames were
    // rendered before.
    fGraphics.SeedRandomNumber(options.fDoc->CurFrame());
    if (options.fAuxGraphics) {
        options.fAuxGraphics->SetViewMode(VIEW_MODE_VECTOR);
        options.fAuxGraphics->BeginDraw();
    }
    ClearOutput();
    ChooseLayers();
    return true;
}

bool FrameComposer::AttachGraphics() {
    const QK_BaseImage& output = *fOptions->fImage;
    // Also stored in the options, where FinishLayer reads it to find the frame inside the larger
    // canvas.
    const int margin = fOptions->fImageMargin = MarginFor(*fOptions);
    const int width = output.Width() + 2 * margin;
    const int height = output.Height() + 2 * margin;
    // Without a margin the graphics draw straight into the output, so the canvas is not needed.
    if (fScratch.Initialize(width, height, 32) != 0 || (margin > 0 && fCanvas.Initialize(width, height, 32) != 0))
        return false;
    fGraphics.AttachToImage(margin > 0 ? fCanvas : output);
    // Offsets the larger canvas: 1080 rows with a margin of 64 become 1208, and the zoom is 1080 /
    // 1208, about 0.894.
    fGraphics.SetViewZoom(float(output.Height()) / float(height));
    return true;
}

void FrameComposer::ClearOutput() {
    // Alpha starts at 0 in either case, so that it ends as the layers' coverage.
    const bool keepAlpha = FramesKeepAlpha(*fOptions);
    rgb_color background = keepAlpha ? rgb_color{} : fOptions->fDoc->BackCol();
    background.a = 0;
    // The uncached clear takes no background colour, so it serves only frames that keep alpha. The
    // flag is reset either way.
    if (std::exchange(fOutputTouchedElsewhere, false) && keepAlpha)
        QK_ImageOps::ClearUncached(fOptions->fImage->Image());
    else
        fOptions->fImage->Clear(background);
    if (fOptions->fRaster3D)
        fOptions->fRaster3D->ClearZ();
    fGraphics.BeginDraw();
}

void FrameComposer::ChooseLayers() {
    VexoDoc& doc = *fOptions->fDoc;
    fLayers.clear();
    // A layer asked for by name of the options skips the visibility test below, but not the pass
    // count test.
    if (fOptions->fLayer)
        fLayers.push_back(fOptions->fLayer);
    for (int depth = 0; !fOptions->fLayer && depth < doc.CountLayers(); ++depth) {
        VexoLayer* layer = doc.LayerByDepth(depth);
        if (layer->LayerType() != LT_AUDIO && layer->IsFullyVisible(&doc, true, false, -1))
            fLayers.push_back(layer);
    }
    // RenderABit renders a pass before it compares the count, so a layer without passes must not
    // reach it.
    if (!fOptions->fFastRender)
        std::erase_if(fLayers, [](VexoLayer* layer) { return layer->CountRenderPasses() == 0; });
}

bool FrameComposer::RenderABit() {
    if (fLayerIndex == fLayers.size())
        return false;
    VexoLayer& layer = *fLayers[fLayerIndex];
    if (fOptions->fFastRender) {
        DrawQuickly(layer);
        ++fLayerIndex;
        return true;
    }

    RenderPass(layer);
    // The index moves only after FinishLayer, which still looks up the current layer by it.
    if (++fPass >= layer.CountRenderPasses()) {
        FinishLayer();
        ++fLayerIndex;
        fPass = 0;
    }
    return true;
}

void FrameComposer::DrawQuickly(VexoLayer& layer) {
    VexoDoc* doc = fOptions->fDoc;
    VexoLayerDrawMode mode{kDrawShapesOnly};
    VexoDrawStatus status;
    // Tested again here because a single requested layer enters the list untested.
    if (layer.IsFullyVisible(doc, true, false, -1))
        layer.DrawMe(doc, &fGraphics, fScratch, &mode, doc->SelLayer(), &status, fOptions);
}

void FrameComposer::RenderPass(VexoLayer& layer) {
    fGraphics.Push();
    // Pop undoes the camera at the end of each pass, so it is applied again in the next.
    if (layer.Parent())
        fGraphics.ApplyMatrix(PlainCamera(*fOptions->fDoc));
    if (fPass == 0) {
        fRendering.emplace(layer, RenderContext{fOptions->fDoc, &fGraphics, *fOptions->fImage, fScratch, fOptions});
        // FinishLayer cuts the frame out of the layer's image, so for a layered file that image is
        // asked for at full canvas size.
        if (fOptions->fPsdWriter)
            fRendering->ForceImage(fGraphics.Width(), fGraphics.Height());
    }
    fRendering->RenderPass(fPass);
    fGraphics.Pop();
}

void FrameComposer::FinishLayer() {
    fRendering->ApplyEffects();
    if (fOptions->fPsdWriter) {
        fRendering->Straighten();
        QK_Rect frame = fOptions->fImage->Image()->Bounds();
        // With a margin of 64, a 1920 by 1080 frame lies from (64, 64) to (1984, 1144) in the
        // layer's image.
        frame.OffsetBy(fOptions->fImageMargin, fOptions->fImageMargin);
        const QK_image pixels = fRendering->Image().View(frame);
        fOptions->fPsdWriter->WriteLayer(&pixels);
        // Must follow WriteLayer and precede Blend, so that the opacity shows in the frame but not
        // in the written layer.
        ApplyKeptOpacity(*fLayers[fLayerIndex]);
    }
    fRendering->Blend();
    fRendering.reset();
}

/// A layered file keeps a top-level layer's opacity in the layer's record, so its pixels are written without it; the
/// frame, which is the file's flattened picture, shows it all the same.
void FrameComposer::ApplyKeptOpacity(const VexoLayer& layer) {
    const uint8_t opacity = RoundToByte(layer.fAlpha.value * 255);
    if (opacity < 255 && !layer.Parent() && fRendering->Image().Touched()) {
        const QK_image touched = fRendering->Image().TouchedView();
        QK_ImageOps::RescaleAlpha(&touched, 0, 255, opacity);
    }
}
