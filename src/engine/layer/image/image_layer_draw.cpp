/*
 * Draws an image layer either as its picture, through a texture, or as an outline with the origin
 * axis and tracking markers. A draw call first moves the layer to the document's frame, runs its
 * script and loads its pixels at the target's depth, and then picks one of the two. For a movie
 * the current frame is decoded before the texture is bound, because decoding is what marks the
 * texture as outdated. Binding and drawing share the texture and tint of the graphics object,
 * which the drawing step clears again.
 */
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/bone_warp.h"
#include "engine/layer/base/opacity_around.h"
#include "engine/layer/base/picture_rect.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/image/picture_support.h"
#include "engine/layer/image/tracking_point.h"
#include "engine/vexo_globals.h"
#include "gfx/gl/qk_texture_cache.h"
#include "gfx/image/qk_color_ops.h"

namespace {

constexpr float kMarkerTolerance = 2;
constexpr int kMarkerFillAlpha = 64;

/// The LDQ_ bits that hold for all layers.
int ViewQualityFlags(const VexoRenderOptions* options) {
    // Without options, or when they do not ask for a fast render, the global flags count.
    return options && options->fFastRender ? options->fQualityFlags : VexoGlobals::QualityFlags;
}

/// The patch that is compared and the area that is searched, with a cross through them.
void DrawTrackingMarker(XGraphics& g, QK_Vector2 center, float compareRadius, float searchRadius, rgb_color color) {
    g.SetColor(255, 255, 255, kMarkerFillAlpha);
    g.FillCircle(center, compareRadius);
    g.SetColor(0, 0, 0, kMarkerFillAlpha);
    g.FillCircle(center, searchRadius);

    g.SetColor(color);
    g.DrawLine(center.x - searchRadius, center.y, center.x + searchRadius, center.y);
    g.DrawLine(center.x, center.y - searchRadius, center.x, center.y + searchRadius);
    // The wider white ring goes down first and the narrow coloured one over it, so the white edge
    // keeps the circles visible on a picture of similar colour.
    for (const auto& [ringColor, width] : {std::pair(QK_ColorOps::White, 2), std::pair(color, 1)}) {
        g.SetColor(ringColor);
        g.SetPenWidth(width);
        g.FrameCircle(center, compareRadius);
        g.FrameCircle(center, searchRadius);
    }
}

}  // namespace

void ImageLayer::DrawMe(VexoDoc* doc, XGraphics* g, const QK_image*, VexoLayerDrawMode* mode, VexoLayer* current,
                        VexoDrawStatus*, VexoRenderOptions* options) {
    SetCurFrameFromDoc(doc);
    // In this mode the layers other than the current one stop here, after their frame is set but
    // before their script runs or their pixels load.
    if (mode->fType == kDrawOnionSkinOfOthers && current != this)
        return;
    RunLayerScript();
    LoadImage(g->PixelBits(), doc);
    // The script has run and the pixels are loaded by now, so a caller can use this mode to get
    // just those effects.
    if (mode->fType == kDrawNothing)
        return;

    g->Push();
    ApplyLayerTransform(doc, g);
    const int viewFlags = ViewQualityFlags(options);
    // An onion skin falls back to the outline when the view shows no images. The view's flags
    // decide this, not the layer's effective ones.
    if (mode->fType == kDrawOverlay || (mode->IsOnionSkin() && !(viewFlags & LDQ_IMAGES))) {
        if (ConstructionCurvesOn(current))
            DrawOutline(g, mode->IsOnionSkin(), options);
    } else {
        SetMaskDrawMode(g, options);
        const int flags = EffectiveQualityFlags(options);
        if (fImage.IsValid() && (flags & (LDQ_IMAGES | LDQ_IMAGES_HQ)) && HasFrameToShow(*doc)) {
            ShowCurrentMovieFrame();
            // The factors multiply: an alpha of 0.5 under an onion skin opacity of 0.4 gives 0.2.
            // BeginTexture multiplies in OpacityAround as well.
            BeginTexture(g, doc, fAlpha.value * (mode->IsOnionSkin() ? VexoGlobals::OnionSkinOpacity : 1));
            // The tint has to follow BeginTexture, which switches tinting off.
            if ((viewFlags & LDQ_GRAY_UNSELECTED) && fDoc && !fDoc->IsLayerInSelectedSet(this))
                g->SetTextureTint(UnselectedPictureTint());
            DrawPicture(g, doc, PicturePolyType(flags));
        }
        g->SetDrawMode(kDrawNormal);
    }
    g->Pop();
}

void ImageLayer::DrawOutline(XGraphics* g, bool onionSkin, const VexoRenderOptions* options) {
    const bool smoothing = g->Smoothing();
    rgb_color color = VexoGlobals::ElemCol;
    if (onionSkin) {
        color = VexoGlobals::OnionSkinColor;
        color.a = RoundToByte(VexoGlobals::OnionSkinOpacity * 255);
    }
    g->SetColor(color);
    g->SetPenWidth(onionSkin ? 2 : 1);
    g->SetSmoothing(onionSkin || (EffectiveQualityFlags(options) & LDQ_ANTIALIASING));

    const QK_BBox box = Bounds(fCurFrame);
    g->MoveTo(box.fMin.x, box.fMin.y);
    g->LineTo(box.fMax.x, box.fMin.y);
    g->LineTo(box.fMax.x, box.fMax.y);
    g->LineTo(box.fMin.x, box.fMax.y);
    g->LineTo(box.fMin.x, box.fMin.y);
    g->SetPenWidth(1);

    if (!onionSkin) {
        // The axis and markers are smoothed whatever the quality flags say. The caller's smoothing
        // comes back at the end.
        g->SetSmoothing(true);
        g->SetBezierTolerance(kMarkerTolerance);
        DrawOriginAxis(g);
        DrawTrackingPoints(g);
    }
    g->SetSmoothing(smoothing);
}

void ImageLayer::DrawTrackingPoints(XGraphics* g) const {
    // Radii are stored in picture pixels. A layer 2 units wide that shows 1000 pixels has 0.002
    // units per pixel, so a radius of 20 becomes 0.04. The absolute value keeps radii positive for
    // a negative width.
    const float unitsPerPixel = std::fabs(fWidth / float(PixelWidth()));
    for (const auto& point : fTrackingPoints) {
        QK_Vector2 center;
        // Both end frames belong to the point's range. A point whose position cannot be mapped to
        // the layer is skipped.
        if (point->StartFrame() <= fCurFrame && fCurFrame <= point->fLastFrame &&
            ImageToLayer(point->fAnimPos.value, center))
            DrawTrackingMarker(*g, center, float(point->fCompareRadius) * unitsPerPixel,
                               float(point->fSearchRadius) * unitsPerPixel,
                               point->fSelected ? VexoGlobals::SelCol : QK_ColorOps::Black);
    }
}

void ImageLayer::BeginTexture(XGraphics* g, VexoDoc* doc, float opacity) {
    opacity *= OpacityAround(*this, doc);
    g->DisableTextureTint();
    if (!g->OpenGLMode()) {
        // Outside OpenGL the image itself is the texture, and opacity travels in the alpha of a
        // white colour: 0.2 becomes 51.
        fTexture.Release();
        g->SetColor(255, 255, 255, RoundToByte(opacity * 255));
        g->SetTexture(fImage);
        return;
    }

    // Layers that show one file share the texture of the cache's entry.
    const QK_image* pixels = (fImage.Parent() ? *fImage.Parent() : fImage).Image();
    // The flag is cleared in any case, but new pixels are sent only to a texture held before Load.
    // One that Load creates starts out with the current pixels.
    const bool outdated = std::exchange(fTextureOutdated, false) && fTexture;
    QK_TextureObject* texture = fTexture.Load(pixels, fSamplingMode != SM_NEAREST, fMovieReader != nullptr);
    if (!texture)
        return;
    if (outdated)
        QK_TextureCache::Instance()->UpdateTexturePixels(texture);
    BeginGLTexture(texture, opacity, fUnwrapped);
}

/// Also lets go of the texture, so that the context keeps no pointer to the layer's pixels.
void ImageLayer::DrawPicture(XGraphics* g, VexoDoc* doc, PolyType type) {
    // A picture that the output samples at its nearest pixels is not mixed either.
    const bool mixed = g->TexelsMixed();
    g->SetTexelsMixed(mixed && fSamplingMode != SM_NEAREST);
    const ScopeGuard restored([g, mixed] { g->SetTexelsMixed(mixed); });
    const bool bent =
        (fParentBone == kBoneWarpedImage || (fParentBone == kFlexiBoundLayer && VexoGlobals::FBXPreviewMode)) &&
        ControllingBoneLayer();
    // Bending needs the picture cut into cells, as the corners of one rectangle cannot follow a
    // curve. An unbent picture may need them too, depending on the graphics and the document.
    const bool inCells = bent || PictureRect::Centered({fWidth, fHeight}).NeedsCells(*g, *doc);
    const BoneWarp bones(bent ? this : nullptr, *doc, CurDocFrame());
    for (const PictureRect& tile : Tiles()) {
        if (inCells)
            tile.DrawInCells(*g, type, std::cref(bones));
        else
            tile.Draw(*g, type);
    }

    if (g->OpenGLMode())
        EndGLTexture();
    g->SetTexture(nullptr);
    g->DisableTextureTint();
}

void ImageLayer::ReleaseGPUTextures() {
    AudioLayer::ReleaseGPUTextures();
    // The next OpenGL draw loads the texture again through BeginTexture.
    fTexture.Release();
}
