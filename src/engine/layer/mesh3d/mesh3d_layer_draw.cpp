/*
 * Draws the model in the edit view and records the face that is picked. A draw first chooses
 * between the full and the preview mesh, then poses the scene, runs the script and enters the
 * layer's space, and from there draws either the overlay or the model. The model goes through a
 * painter onto one of three canvases, straight into the view or, when translucent, into a picture
 * apart. The mesh chosen at the start is passed down, so that thinning and picking refer to the
 * same faces.
 */
#include <algorithm>
#include <optional>

#include "base/math/numeric.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/opacity_around.h"
#include "engine/layer/base/view_picture.h"
#include "engine/layer/group/layer_space.h"
#include "engine/layer/mesh3d/gl_model_canvas.h"
#include "engine/layer/mesh3d/masked_model_canvas.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/mesh3d/model_painter.h"
#include "engine/vexo_globals.h"

namespace {

constexpr float kMostOpaque = 254.5f;  // Of 255: above it, the output lays the model's image down whole.

/// How many faces of each cycle bring a model down to about `mostFaces`.
int KeptPerCycle(int faces, int mostFaces) {
    // With 10000 of 40000 faces allowed, a quarter of the cycle is kept, rounded to the nearest
    // whole. The clamp keeps at least one face per cycle, so that a huge model does not vanish,
    // and drops at least one once the limit is passed.
    constexpr int kCycle = ModelPaintSettings::kThinningCycle;
    if (faces <= mostFaces)
        return kCycle;
    return std::clamp(FloorToInt(float(mostFaces) * kCycle / float(faces) + 0.5f), 1, kCycle - 1);
}

}  // namespace

void Mesh3DLayer::DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* /*target*/, VexoLayerDrawMode* mode,
                         VexoLayer* /*current*/, VexoDrawStatus* status, VexoRenderOptions* options) {
    // Cleared before the onion skin return too, so a draw without a hit leaves -1.
    fPickedFace = -1;
    SetCurFrameFromDoc(doc);
    if (mode->IsOnionSkin())
        return;
    const bool hurried = status && status->fState != VexoDrawStatus::kIdle;
    const bool picking = mode->fType == kDrawForPicking;
    // While the user drags or plays, a heavy or slow model shows its light preview.
    M_Mesh3D& mesh = hurried && fPreviewMesh && (fMesh.CountFaces() > fMaxPreviewFaces || fSlowSceneUpdate || picking)
                         ? *fPreviewMesh
                         : fMesh;
    // When the frame moves, posing the preview alone leaves fMeshPosed false, so the next draw of
    // the full mesh poses it even on the same frame.
    if (fZelkoUniverse && fZelkoScene)
        UpdateZelkoScene(false, &mesh == fPreviewMesh.get());
    RunLayerScript();
    LayerSpace space(g);
    // Vector art has entered its own space already.
    if (!fSourceVectorLayer)
        space.Enter(*this, doc);

    if (mode->fType == kDrawOverlay) {
        DrawPoints(*doc, *g, mesh, options);
    } else if (mode->fType != kDrawNothing) {
        // The output gives a model an image of its own, which it lays down at the model's opacity: so nothing of
        // the model's back shows through its front.
        const float opacity = fAlpha.value * OpacityAround(*this, doc);
        // At opacity 0.5, 127.5 is below 254.5 and the model gets its own picture; at 0.999, 254.7
        // is above it and the model is drawn directly. If the picture turns out not to be valid,
        // the model goes straight into the view as well.
        std::optional<ViewPicture> apart;
        if (opacity * 255 < kMostOpaque && !picking && g->PixelBits() == 32)
            apart.emplace(*g);
        const bool drawsApart = apart && apart->IsValid();
        SetMaskDrawMode(g, options);
        DrawModel(*doc, drawsApart ? apart->Graphics() : *g, mesh, picking, hurried, options);
        if (drawsApart)
            apart->LayOn(std::max(opacity, 0.0f));
        g->SetDrawMode(kDrawNormal);
    }
}

float Mesh3DLayer::ViewScale(const XGraphics& g) const {
    return HasScaleCompensation() ? g.CurrentScale(false) : g.ViewZoom();
}

void Mesh3DLayer::DrawModel(VexoDoc& doc, XGraphics& g, M_Mesh3D& mesh, bool picking, bool hurried,
                            const VexoRenderOptions* options) {
    const int quality = EffectiveQualityFlags(options);
    if (!(quality & (LDQ_FILLS | LDQ_OUTLINES)))
        return;
    ModelPaintSettings settings;
    settings.fToClipSpace = g.Current3DTransform(false);
    settings.fPixelBits = g.PixelBits();
    // Line widths are fractions of the height: a width of 1/1080 in a view 540 pixels high comes
    // to half a pixel at scale 1.
    settings.fPixelsPerLineWidth = float(g.Height()) * ViewScale(g);
    settings.fTextures = quality & (LDQ_IMAGES | LDQ_IMAGES_HQ);
    settings.fSkipLines = IsZelkoLayer();
    if (hurried)
        settings.fKeptPerCycle = KeptPerCycle(mesh.CountFaces(), fMaxInteractiveFaces);

    std::unique_ptr<ModelCanvas> canvas;
    if (g.OpenGLMode())
        canvas = std::make_unique<GLModelCanvas>(*g.Raster3D(), g.Width(), g.Height());
    else if (g.HasMask() && !picking && g.PixelBits() == 32)
        canvas = std::make_unique<MaskedModelCanvas>(g);
    else
        canvas = std::make_unique<ModelCanvas>(*g.Raster3D());
    ModelPainter painter(*this, doc, *canvas, settings, mesh);
    if (quality & LDQ_FILLS) {
        for (int index = 0; index < mesh.CountFaces(); ++index) {
            painter.DrawFace(index);
            // A later hit replaces an earlier one, so the last face that PickZ reports stays. Its
            // index counts in the mesh drawn, which may be the preview.
            if (picking && g.PickZ())
                fPickedFace = index;
        }
        if (!picking && !hurried)
            painter.DrawHatching();
    }
    if (quality & LDQ_OUTLINES)
        painter.DrawEdges();
    canvas->Finish();
}

void Mesh3DLayer::DrawPoints(VexoDoc& doc, XGraphics& g, M_Mesh3D& mesh, const VexoRenderOptions* options) {
    if (EffectiveQualityFlags(options) & LDQ_WIREFRAME) {
        const ProjectedModel model(*this, doc, QK_Matrix(), mesh);
        g.SetColor(VexoGlobals::ElemCol);
        for (int vertex = 0; vertex < mesh.CountPoints(); ++vertex)
            g.DrawMarker(model.Position(vertex).x, model.Position(vertex).y);
    }
    if (ConstructionCurvesOn(nullptr)) {
        // Smoothing is put back afterwards, as the graphics belong to the caller.
        const bool usualSmoothing = g.Smoothing();
        g.SetSmoothing(true);
        g.SetColor(VexoGlobals::InacCol);
        g.DrawAxis(fOrigin.x, fOrigin.y);
        g.SetSmoothing(usualSmoothing);
    }
}

void Mesh3DLayer::ReleaseGPUTextures() {
    VexoLayer::ReleaseGPUTextures();
    for (const auto& material : fMesh.Materials())
        material->texture.Release();
}
