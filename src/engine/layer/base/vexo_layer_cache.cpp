#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/render/render_to_image.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/gl/opengl.h"
#include "gfx/gl/qk_texture_cache.h"
#include "gfx/raster/qk_poly.h"

namespace {

constexpr int kNothingToCache = -2;

// The picture reaches beyond the layer's bounds, for line widths and effects.
constexpr float kPadding = 1.0f / 15;
constexpr float kMarginFactor = 1.25f;

/// Polygons are textured without perspective, so a slanted picture is drawn as this many cells a side.
constexpr int kSlantedCells = 20;

/// The cached picture, as a rectangle about the origin.
struct Picture {
    QK_Vector2 fSize;
    PolyType fType;

    QK_Vector2 PointAt(QK_Vector2 uv) const { return {(uv.x - 0.5f) * fSize.x, (0.5f - uv.y) * fSize.y}; }

    void DrawPart(XGraphics& g, std::initializer_list<QK_Vector2> corners) const {
        QK_poly poly;
        poly.type = fType;
        for (const QK_Vector2 uv : corners) {
            QK_polyVertex& vertex = poly.vertices[poly.count++];
            vertex.x = PointAt(uv).x;
            vertex.y = PointAt(uv).y;
            vertex.u = uv.x;
            vertex.v = uv.y;
        }
        g.DrawPoly(&poly, false);
    }

    void DrawInCells(XGraphics& g) const {
        const auto at = [](int column, int row) { return QK_Vector2(float(column), float(row)) / kSlantedCells; };
        for (int row = 0; row < kSlantedCells; ++row) {
            for (int column = 0; column < kSlantedCells; ++column) {
                DrawPart(g, {at(column, row), at(column + 1, row + 1), at(column + 1, row)});
                DrawPart(g, {at(column, row), at(column + 1, row + 1), at(column, row + 1)});
            }
        }
    }

    bool IsSlanted(const QK_Matrix& transform) const {
        const auto depth = [&](float u, float v) { return transform.Transformed(QK_Vector3(PointAt({u, v}))).z; };
        return std::ranges::any_of(std::array{depth(1, 0), depth(1, 1), depth(0, 1)},
                                   [&](float z) { return std::abs(z - depth(0, 0)) > kEpsilon; });
    }
};

void BindTexture(QK_TextureObject* texture, float opacity) {
    const bool faded = opacity < 0.999999f;
    glEnable(GL_TEXTURE_2D);
    QK_TextureCache::Instance()->BindTexture(texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, faded ? GL_MODULATE : GL_REPLACE);
    glColor4f(1, 1, 1, faded ? opacity : 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

}  // namespace

QK_BBox VexoLayer::WithPictureMargin(QK_BBox bounds) {
    if (bounds.IsUnset())
        return bounds;
    const QK_Vector3 center = bounds.Center();
    const QK_Vector3 reach = (bounds.Extent() / 2 + QK_Vector2(kPadding, kPadding)) * kMarginFactor;
    bounds.fMin = center - reach;
    bounds.fMax = center + reach;
    return bounds;
}

int VexoLayer::PictureLongSide(const QK_BBox& bounds, int minSize, int maxSize) const {
    if (minSize >= maxSize)
        return maxSize;
    if (!fDoc)
        return (minSize + maxSize) / 2;
    const QK_Vector3 extent = bounds.Extent();
    return std::clamp(RoundToInt(float(fDoc->Height() / 2) * std::max(extent.x, extent.y)), minSize, maxSize);
}

int VexoLayer::CacheLayerImage(int frame, int minSize, int maxSize, bool releaseTexture) {
    QK_BBox bounds = Bounds(frame);
    if (bounds.Extent().x < kEpsilon && bounds.Extent().y < kEpsilon)
        return kNothingToCache;
    bounds = WithPictureMargin(bounds);
    fCachedImageOffset = bounds.Center2D();

    if (releaseTexture)
        fCachedTexture.Release();
    // A layer may draw itself from its cache, so the new picture is made apart.
    QK_BaseImage picture;
    const int longSide = PictureLongSide(bounds, minSize, maxSize);
    const int result = RenderSingleLayerToImage(this, frame, &picture, longSide, true, true, -1, false);
    if (result != 0) {
        FreeCachedImage();
        return result;
    }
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

void VexoLayer::ReleaseGPUTextures() {
    fCachedTexture.Release();
    for (const auto& child : Children())
        child->ReleaseGPUTextures();
}

void VexoLayer::DrawMeWithCachedImage(VexoDoc* doc, XGraphics* g, const QK_image*, VexoLayerDrawMode* mode, VexoLayer*,
                                      VexoDrawStatus* status, VexoRenderOptions* options) {
    if (!fCachedImage.IsValid() || mode->fType == kDrawOverlay || mode->IsOnionSkin())
        return;
    g->Push();
    ApplyLayerTransform(doc, g);
    g->Translate(fCachedImageOffset.x, fCachedImageOffset.y);
    SetMaskDrawMode(g, options);

    if (!g->OpenGLMode()) {
        fCachedTexture.Release();
        g->SetTexture(fCachedImage.Image());
    } else if (QK_TextureObject* texture = fCachedTexture.Load(fCachedImage.Image(), true, false)) {
        BindTexture(texture, fAlpha.value * (fParent ? fParent->fAlpha.value : 1));
    }

    const bool idle = !status || status->fState == VexoDrawStatus::kIdle;
    const bool filtered = idle && (EffectiveQualityFlags(options) & LDQ_IMAGES_HQ);
    const Picture picture{{fCachedImageWidth, fCachedImageHeight}, filtered ? kPolyTextureFiltered : kPolyTextureKeyed};
    if ((doc->Allow3D() && picture.IsSlanted(g->CurrentTransform())) ||
        (!g->OpenGLMode() && ViewModeOf(doc) == PLIX_VIEW_CAMERA))
        picture.DrawInCells(*g);
    else
        picture.DrawPart(*g, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});

    if (g->OpenGLMode())
        glDisable(GL_TEXTURE_2D);
    g->SetDrawMode(kDrawNormal);
    g->Pop();
}
