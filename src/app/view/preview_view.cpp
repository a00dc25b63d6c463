/*
 * Paints small framed pictures. Refresh and InitBackground both have the derived class fill the
 * view through PaintContents before QK_View carries on. A derived class can call PaintLayer from
 * there to draw one document layer into the view image.
 */
#include "app/view/preview_view.h"

#include "app/view/view_painter.h"
#include "base/util/scope_guard.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_color_ops.h"

int PreviewQualityFlags() {
    return LDQ_FILLS | LDQ_OUTLINES | LDQ_IMAGES_HQ | LDQ_MASKING | LDQ_TRANSPARENCY | LDQ_ANTIALIASING | LDQ_BRUSHES |
           LDQ_SHAPE_EFFECTS;
}

PreviewView::PreviewView(int width, int height) : fLayerGraphics(std::make_unique<XGraphics>()) {
    if (width > 0 && height > 0)
        SetShape(width, height);
}

PreviewView::~PreviewView() = default;

void PreviewView::Refresh() {
    Paint();
    QK_View::Refresh();
}

void PreviewView::InitBackground() {
    Paint();
    QK_View::InitBackground();
}

void PreviewView::Paint() {
    QK_Graphics* g = ViewGraphics();
    if (!g || !PaintContents(*g))
        return;
    // The frame goes on last, so that the contents cannot cover it.
    g->SetColor(QK_ColorOps::WidgetOutline);
    g->FrameRect(Bounds());
}

void PreviewView::PaintLayer(VexoDoc& doc, VexoLayer& layer, int qualityFlags, float curveTolerance) {
    // Both values are globals shared with the other views, so they are changed only for this call.
    const ScopedValue quality(VexoGlobals::QualityFlags, qualityFlags);
    const ScopedValue cameraView(VexoGlobals::PlixViewMode, PLIX_VIEW_CAMERA);
    XGraphics& g = *fLayerGraphics;
    g.AttachToImage(ViewImage());
    // The scratch image takes its size from the graphics, which must therefore be attached first.
    MatchTargetSize(fScratch, g);
    g.SetViewPixelScaling(PixelScaleFactor());
    g.SetViewMode(VIEW_MODE_VECTOR);
    g.SetBezierTolerance(curveTolerance);
    g.BeginDraw();
    VexoLayerDrawMode mode{kDrawShapesOnly};
    VexoDrawStatus status;
    layer.DrawMe(&doc, &g, fScratch, &mode, nullptr, &status, nullptr);
    g.EndDraw();
}
