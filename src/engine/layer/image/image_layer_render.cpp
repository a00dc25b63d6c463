/*
 * Draws one frame of an image layer: the layer is brought to the document's frame, its picture
 * loaded, and its tiles composited into the target. The layer's transform is pushed on the context
 * only while corners are projected. The renderer keeps the projected corners, so it can paint
 * after the context is popped. A copy pixel for pixel is tried first, and triangles are gathered
 * only when it is refused.
 */
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/bone_warp.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/image/picture_renderer.h"
#include "engine/layer/image/placeholder_picture.h"

namespace {

// A fraction of the tile's side: 1/40 cuts it into 40 × 40 cells, the elbow's 1/80 into four times
// as many.
constexpr float kCellStep = 1.0f / 40;
/// An elbow bends the picture more sharply.
constexpr float kElbowCellStep = 1.0f / 80;

int SupersamplingFactor(const VexoRenderOptions& options, int qualityLevel) {
    if (!options.fAntialias || !options.fSupersampleImage)
        return 1;
    return options.fExtraSmooth && qualityLevel != 1 ? 4 : 2;
}

}  // namespace

void ImageLayer::RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image*, int,
                          VexoRenderOptions* options) {
    SetCurFrameFromDoc(doc);
    // Only the first failure's text is kept. Drawing goes on after it, with a placeholder if there
    // is no valid image.
    if (const int result = LoadImage(32, doc);
        result != kResultOk && options->fUnreadablePicturesFail && options->fPictureFailure.IsEmpty())
        options->fPictureFailure = UnreadableText(result);
    if (!target->Is32Bit() || !HasFrameToShow(*doc))
        return;
    ShowCurrentMovieFrame();

    const bool framed = g->Width() != target->width || g->Height() != target->height;
    PictureRenderer renderer(*g, *target, framed ? options->fImageMargin : 0,
                             SupersamplingFactor(*options, fQualityLevel));
    const QK_image* picture = fImage.IsValid() ? fImage.Image() : PlaceholderPicture(false);
    const std::vector<PictureRect> tiles = Tiles();
    g->Push();
    ApplyLayerTransform(doc, g);
    bool copied = false;
    {
        // The renderer is handed a reference to the bones, which therefore have to live until the
        // last tile is added.
        const BoneWarp bones(fParentBone == kBoneWarpedImage ? this : nullptr, *doc, CurDocFrame());
        copied = !bones.Moves() && tiles.size() == 1 && renderer.CopyOnPixelGrid(tiles[0], *picture);
        const float step = IsElbowBindInEffect() ? kElbowCellStep : kCellStep;
        for (size_t i = 0; i < tiles.size() && !copied; ++i)
            renderer.Add(tiles[i], step, std::cref(bones));
    }
    g->Pop();
    if (!copied)
        renderer.Render(picture, fSamplingMode, options->fSupersampleImage);
}
