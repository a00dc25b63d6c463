/*
 * Draws an audio layer in the edit view as an icon and, in the overlay pass with construction
 * curves on, an origin axis; RenderMe draws nothing and only moves the layer to the document's
 * frame. DrawMe sets the frame, runs the layer script and then draws between Push and Pop, because
 * DrawIcon replaces the matrix and relies on that Pop to bring it back.
 */
#include "engine/draw/x_graphics.h"
#include "engine/engine_host.h"
#include "engine/layer/audio/audio_layer.h"
#include "engine/vexo_globals.h"

namespace {

/// Centred on the point, at its own size whatever the transform.
void DrawIcon(XGraphics& g, QK_Vector2 point) {
    const QK_BaseImage* icon = EngineHost::Current().ResourceImage("audio_type");
    QK_Point center;
    if (!icon || !icon->IsValid() || !g.WorldToScreen(point, center))
        return;
    const float scaling = float(g.ViewPixelScaling());
    // The point was converted under the layer's transform above, so the matrix may be reset only
    // now.
    g.SetIdentityMatrix();
    g.BlitAlpha(icon->Image(), (float(center.x) - float(icon->Width() / 2)) * scaling,
                (float(center.y) - float(icon->Height() / 2)) * scaling, false);
}

}  // namespace

void AudioLayer::DrawOriginAxis(XGraphics* g) const {
    const bool smoothing = g->Smoothing();
    g->SetSmoothing(true);
    g->SetColor(VexoGlobals::InacCol);
    g->DrawAxis(fOrigin.x, fOrigin.y);
    g->SetSmoothing(smoothing);
}

void AudioLayer::DrawMe(VexoDoc* doc, XGraphics* g, const QK_image*, VexoLayerDrawMode* mode, VexoLayer* current,
                        VexoDrawStatus*, VexoRenderOptions*) {
    SetCurFrameFromDoc(doc);
    if (mode->IsOnionSkin())
        return;
    RunLayerScript();
    // The script has already run, so it takes effect even in a pass that draws nothing.
    if (mode->fType == kDrawNothing || (mode->fType == kDrawOverlay && current != this))
        return;

    g->Push();
    ApplyLayerTransform(doc, g);
    if (mode->fType == kDrawOverlay && ConstructionCurvesOn(current))
        DrawOriginAxis(g);
    DrawIcon(*g, fOrigin);
    g->Pop();
}

void AudioLayer::RenderMe(VexoDoc* doc, XGraphics*, const QK_image*, const QK_image*, int, VexoRenderOptions*) {
    SetCurFrameFromDoc(doc);
}
