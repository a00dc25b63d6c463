/*
 * Renders a layer into a picture with a margin and later draws that picture in place of the
 * layer's art. CacheLayerImage measures the layer, renders it and stores the picture with its
 * offset and size; DrawMeWithCachedImage places a rectangle from those same values, so they have
 * to change together. The texture is loaded from the picture on an OpenGL draw and can be released
 * without losing the picture.
 */
#include <algorithm>

#include "base/math/numeric.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/opacity_around.h"
#include "engine/layer/base/picture_rect.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/render/render_to_image.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

namespace {

constexpr int kNothingToCache = -2;

// The picture reaches beyond the layer's bounds, for line widths and effects.
constexpr float kPadding = 1.0f / 15;
constexpr float kMarginFactor = 1.25f;

}  // namespace

QK_BBox VexoLayer::WithPictureMargin(QK_BBox bounds, float effectsReach) {
    if (bounds.IsUnset())
        return bounds;
    const QK_Vector3 center = bounds.Center();
    const QK_Vector3 half = bounds.Extent() / 2;
    QK_Vector3 reach = (half + QK_Vector2(kPadding, kPadding)) * kMarginFactor;
    // Effects that reach no further than the margin leave it as it was.
    reach.x = std::max(reach.x, half.x + effectsReach);
    reach.y = std::max(reach.y, half.y + effectsReach);
    bounds.fMin = center - reach;
    bounds.fMax = center + reach;
    return bounds;
}

QK_BBox VexoLayer::PictureBounds(int frame) {
    // A document's height spans two units.
    constexpr double kUnitsPerHeight = 2;
    return WithPictureMargin(DrawnBounds(frame), float(kUnitsPerHeight * EffectsReach()));
}

int VexoLayer::PictureLongSide(const QK_BBox& bounds, int minSize, int maxSize) const {
    // Also keeps std::clamp from getting a lower limit above the upper one, which is undefined.
    if (minSize >= maxSize)
        return maxSize;
    if (!fDoc)
        return (minSize + maxSize) / 2;
    const QK_Vector3 extent = bounds.Extent();
    return std::clamp(RoundToInt(float(fDoc->Height() / 2) * std::max(extent.x, extent.y)), minSize, maxSize);
}

int VexoLayer::CacheLayerImage(int frame, int minSize, int maxSize, bool releaseTexture) {
    QK_BBox bounds = Bounds(frame);
    // Both sides must be tiny, so a straight horizontal line is still cached. Returning here
    // leaves an earlier picture in place.
    if (bounds.Extent().x < kEpsilon && bounds.Extent().y < kEpsilon)
        return kNothingToCache;
    bounds = PictureBounds(frame);
    fCachedImageOffset = bounds.Center2D();

    if (releaseTexture)
        fCachedTexture.Release();
    // A layer may draw itself from its cache, so the new picture is made apart.
    QK_BaseImage picture;
    const int longSide = PictureLongSide(bounds, minSize, maxSize);
    const int result = RenderSingleLayerToImage(this, frame, &picture, longSide, true, true, -1, false);
    // A failed render drops the old picture too, so DrawMeWithCachedImage then draws nothing.
    if (result != 0) {
        FreeCachedImage();
        return result;
    }
    // Must come before the move, while fCachedImage still has the old size.
    if (picture.Width() != fCachedImage.Width() || picture.Height() != fCachedImage.Height())
        fCachedTexture.Release();
    fCachedImage = std::move(picture);

    const QK_Vector3 extent = (PlixUtils::IsPanel(this) ? PlixUtils::PanelBounds(this) : bounds).Extent();
    fCachedImageWidth = extent.x;
    fCachedImageHeight = extent.y;
    return 0;
}

void VexoLayer::FreeCachedImage() {
    fCachedTexture.Release();
    fCachedImage.Free();
}

// The pictures stay in memory, so a later OpenGL draw can load the textures again.
void VexoLayer::ReleaseGPUTextures() {
    fCachedTexture.Release();
    for (const auto& child : Children())
        child->ReleaseGPUTextures();
}

void VexoLayer::DrawMeWithCachedImage(VexoDoc* doc, XGraphics* g, const QK_image*, VexoLayerDrawMode* mode, VexoLayer*,
                                      VexoDrawStatus*, VexoRenderOptions* options) {
    // Returns before Push, which keeps Push and Pop paired.
    if (!fCachedImage.IsValid() || mode->fType == kDrawOverlay || mode->IsOnionSkin())
        return;
    g->Push();
    ApplyLayerTransform(doc, g);
    g->Translate(fCachedImageOffset.x, fCachedImageOffset.y);
    SetMaskDrawMode(g, options);

    // Faded as the rest of the art of the groups around it is.
    const float opacity = fAlpha.value * OpacityAround(*this, doc);
    if (!g->OpenGLMode()) {
        fCachedTexture.Release();
        g->SetColor(255, 255, 255, RoundToByte(opacity * 255));
        g->SetTexture(fCachedImage.Image());
    } else if (QK_TextureObject* texture = fCachedTexture.Load(fCachedImage.Image(), true, false, true)) {
        BeginGLTexture(texture, opacity, false);
    }

    const PictureRect picture = PictureRect::Centered({fCachedImageWidth, fCachedImageHeight});
    const PolyType type = PicturePolyType(EffectiveQualityFlags(options));
    if (picture.NeedsCells(*g, *doc))
        picture.DrawInCells(*g, type);
    else
        picture.Draw(*g, type);

    if (g->OpenGLMode())
        EndGLTexture();
    g->SetDrawMode(kDrawNormal);
    g->Pop();
}
