/*
 * Renders the model into an output image. The full mesh is posed for the frame and drawn through a
 * painter, either straight into the target or, for antialiasing, into a larger image that is
 * averaged down and laid over the target at the end. The raster belongs to the job and is made by
 * the first layer that needs it; later ones reuse it but set its destination anew.
 */
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/layer_space.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/mesh3d/model_canvas.h"
#include "engine/layer/mesh3d/model_painter.h"
#include "engine/layer/vector/mesh_layer.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/qk_raster3d.h"

namespace {

/// Makes the job's supersampling image a clear multiple of the target, and returns the factor; 1 to do without.
int BeginSupersampling(const QK_image& target, const VexoRenderOptions& options) {
    if (!options.fAntialias || !options.fSupersampleImage || !target.Is32Bit())
        return 1;
    // Extra smoothing tries 4 first and falls back to 2 when the larger image cannot be made;
    // Initialize returns 0 on success.
    for (int factor = options.fExtraSmooth ? 4 : 2; factor > 1; factor /= 2) {
        if (options.fSupersampleImage->Initialize(target.width * factor, target.height * factor, 32) == 0) {
            options.fSupersampleImage->Clear({0, 0, 0, 0});
            return factor;
        }
    }
    return 1;
}

/// Averages the samples into their own top left corner, and lays that over the target.
void FinishSupersampling(const QK_image& samples, int factor, const QK_image& target) {
    constexpr int kChannels = 4;
    // Averaging in place works because writes land on samples that are already used: at factor 2,
    // pixel (3, 1) is averaged from columns 6 to 7 of rows 2 to 3 and written to (3, 1), which
    // pixel (1, 0) has read before.
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            int sums[kChannels] = {};
            for (int row = 0; row < factor; ++row) {
                const uint8_t* bytes = samples.PixelPtr(x * factor, y * factor + row);
                for (int i = 0; i < factor * kChannels; ++i)
                    sums[i % kChannels] += bytes[i];
            }
            // Fits a byte: at factor 4 the largest sum is 16 * 255, which gives 255.
            for (int channel = 0; channel < kChannels; ++channel)
                samples.PixelPtr(x, y)[channel] = uint8_t(sums[channel] / (factor * factor));
        }
    }
    const QK_image reduced = samples.View(target.Bounds());
    QK_ImageOps::PrepForBlackAlpha(&reduced);
    QK_ImageOps::BlitAlpha(&reduced, &target, 0, 0, true);
}

}  // namespace

void Mesh3DLayer::RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* /*scratch*/,
                           int /*pass*/, VexoRenderOptions* options) {
    SetCurFrameFromDoc(doc);
    if (fZelkoUniverse && fZelkoScene)
        UpdateZelkoScene(false, false);
    LayerSpace space(g);
    space.Enter(fSourceVectorLayer ? static_cast<VexoLayer&>(*fSourceVectorLayer) : *this, doc);

    ModelPaintSettings settings;
    settings.fRendering = true;
    settings.fSupersampling = BeginSupersampling(*target, *options);
    settings.fPixelsPerLineWidth = float(g->Height()) * ViewScale(*g);
    // A target as large as the context has a margin around the frame.
    if (g->Width() == target->width && g->Height() == target->height) {
        // With a height of 1000 and a margin of 50, the frame takes the inner 900 rows, so the
        // model is scaled by 0.9. Width and height share this factor, which keeps the proportions.
        const float inner = float(g->Height() - 2 * options->fImageMargin) / float(g->Height());
        settings.fToClipSpace.Scale(inner, inner, 1);
    }
    settings.fToClipSpace *= g->Current3DTransform(true);

    // The job's layers share one depth buffer, so that their models cut through each other.
    if (!options->fRaster3D)
        options->fRaster3D = std::make_shared<QK_Raster3D>();
    const QK_image* drawn = settings.fSupersampling > 1 ? options->fSupersampleImage->Image() : target;
    options->fRaster3D->SetDest(drawn);
    ModelCanvas plainCanvas(*options->fRaster3D);
    // Without a factory, or when it returns null, the plain canvas is used.
    const std::unique_ptr<ModelCanvas> madeCanvas =
        options->fMakeModelCanvas ? options->fMakeModelCanvas(*options->fRaster3D, *drawn) : nullptr;
    ModelCanvas& canvas = madeCanvas ? *madeCanvas : plainCanvas;

    ModelPainter painter(*this, *doc, canvas, settings, fMesh);
    for (int index = 0; index < fMesh.CountFaces(); ++index)
        painter.DrawFace(index);
    painter.DrawHatching();
    painter.DrawEdges();
    canvas.Finish();
    if (drawn != target)
        FinishSupersampling(*drawn, settings.fSupersampling, *target);
}
