#include <algorithm>

#include "engine/draw/x_graphics.h"
#include "engine/layer/base/view_picture.h"
#include "engine/layer/vector/current_tool.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/layer/vector/rest_pose_preview.h"
#include "engine/layer/vector/shape_painter.h"
#include "engine/vexo_globals.h"

namespace {

bool HasCanvasEffect(const M_Shape& shape) {
    return std::ranges::any_of(EffectsOn(shape, ShapePart::Fill), &M_ShapeStyle::CanDisplayOnCanvas) ||
           std::ranges::any_of(EffectsOn(shape, ShapePart::Stroke), &M_ShapeStyle::CanDisplayOnCanvas);
}

void FrameShape(XGraphics& g, const M_Shape& shape) {
    QK_Vector2 min;
    QK_Vector2 max;
    shape.ShapeBounds(&min, &max);
    g.DrawLine(min.x, min.y, max.x, min.y);
    g.DrawLine(max.x, min.y, max.x, max.y);
    g.DrawLine(max.x, max.y, min.x, max.y);
    g.DrawLine(min.x, max.y, min.x, min.y);
}

/// Whether the shapes' parts cover one another: more than one shape, or one with both a fill and a stroke.
bool PartsOverlap(const M_Mesh& mesh) {
    int parts = 0;
    for (const auto& shape : mesh.Shapes()) {
        if (!shape->fHidden)
            parts += int(shape->fHasFill) + int(shape->fHasOutline);
        if (parts > 1)
            return true;
    }
    return false;
}

}  // namespace

void MeshLayer::DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* scratch, VexoLayerDrawMode* mode, VexoLayer* current,
                       VexoDrawStatus* status, VexoRenderOptions* options) {
    if (Is3DType() && fInRender)
        return;
    fMesh.PurgeCurveLengths();
    fMesh.CacheProfileCurves(doc);
    SetCurFrameFromDoc(doc);
    if (mode->fType == kDrawOnionSkinOfOthers && current != this)
        return;

    const RestPosePreview preview(*this, *doc);
    RunLayerScript();
    Update3D(false, scratch);
    if (!IsPanelMask())
        RequireSoftwareDrawing(options);

    const bool usualSmoothing = g->Smoothing();
    g->SetRenderQuality(false);
    g->Push();
    if (!fHostLayer)
        ApplyLayerTransform(doc, g);

    const DrawContext context{doc, g, scratch, *mode, status, options};
    const std::lock_guard modelLock(f3DMutex);
    if (mode->fType == kDrawShapesOnly) {
        if (f3DLayer)
            f3DLayer->DrawMe(doc, g, scratch, mode, current, status, options);
        else
            DrawShapes(context);
    } else if (mode->fType == kDrawOverlay || mode->IsOnionSkin()) {
        DrawEditingAids(context, current);
    } else if (mode->fType != kDrawNothing) {
        if (f3DLayer)
            f3DLayer->DrawMe(doc, g, scratch, mode, current, status, options);
        if (!f3DLayer || current == this)
            DrawShapes(context);
        if (current == this || doc->DrawingLayer() == this)
            DrawSelection(context);
        if (mode->fType != kDrawCurrent)
            DrawEditingAids(context, current);
    }
    g->Pop();
    g->SetSmoothing(usualSmoothing);
}

void MeshLayer::DrawShapes(const DrawContext& context) {
    XGraphics* g = context.fGraphics;
    // A patch draws the layer's fills and strokes apart, each by the masking mode that it has given the layer.
    fShapeDrawMode = fFillAndStrokeDisplay == kShowFillsAndStrokes ? SetMaskDrawMode(g, context.fOptions)
                                                                   : SetDrawModeForMasking(g, fMaskingMode);
    if (DrawShapesApart(context))
        return;
    for (int index = 0; index < fMesh.GetNumShapes(); ++index) {
        if (!f3DLayer || fMesh.GetShape(index)->fSelected)
            DrawShape(index, context, false);
    }
    g->SetDrawMode(kDrawNormal);
}

bool MeshLayer::DrawShapesApart(const DrawContext& context) {
    // As the output draws a layer at part opacity into an image of its own and lays that down faint, the shapes of
    // such a layer do not show through one another, nor a shape's line through its fill. Where they are few enough
    // not to cover one another they are drawn straight. Where they write into the mask, the picture writes it as it
    // is laid on, as that of a group does; but a panel's shape, whose lines may stay out of the mask, only shows its
    // picture, and then writes the mask unseen as it does when drawn straight. An unseen panel's shape shows no more
    // than its lines, and a bordered panel's shape leaves them to the border: both are drawn straight.
    XGraphics& view = *context.fGraphics;
    // The host of generated art, as text, holds the opacity that the user gave it.
    const float opacity = (fHostLayer ? *fHostLayer : *this).fAlpha.value;
    constexpr float kMostOpaque = 254.5f;  // Of 255: the output gives a layer above this no image of its own.
    const unsigned drawMode = fShapeDrawMode;
    const bool panelMask = (drawMode & (kDrawAddToMask | kDrawClearFromMask)) && IsPanelMask();
    if (f3DLayer || context.fOwnOpacityTaken || context.fMode.IsOnionSkin() || context.fMode.fType == kDrawForPicking ||
        view.PixelBits() != 32 || !(opacity * 255 < kMostOpaque) || (panelMask && !(drawMode & kDrawMasked)) ||
        !(EffectiveQualityFlags(context.fOptions) & LDQ_TRANSPARENCY) || !PartsOverlap(fMesh))
        return false;
    ViewPicture picture(view);
    if (!picture.IsValid())
        return false;
    DrawContext apart = context;
    apart.fGraphics = &picture.Graphics();
    apart.fOwnOpacityTaken = true;
    fShapeDrawMode = kDrawNormal;
    for (int index = 0; index < fMesh.GetNumShapes(); ++index)
        DrawShape(index, apart, false);
    view.SetDrawMode(panelMask ? kDrawOuterMasked : drawMode);
    picture.LayOn(std::max(opacity, 0.0f));
    if (panelMask) {
        DrawContext unseen = context;
        unseen.fMaskOnly = true;
        fShapeDrawMode = drawMode & ~kDrawMasked;
        view.SetDrawMode(fShapeDrawMode);
        for (int index = 0; index < fMesh.GetNumShapes(); ++index)
            DrawShape(index, unseen, false);
    }
    fShapeDrawMode = drawMode;
    view.SetDrawMode(kDrawNormal);
    return true;
}

void MeshLayer::DrawShape(int index, const DrawContext& context, bool highlight) {
    if (const M_Shape* shape = fMesh.GetShape(index); shape && !shape->fHidden)
        ShapePainter(*this, context, index, fShapeDrawMode, highlight).Paint();
}

void MeshLayer::DrawSelection(const DrawContext& context) {
    const auto& shapes = fMesh.Shapes();
    const auto first = std::ranges::find_if(shapes, [](const auto& shape) { return shape->fSelected; });
    if (first == shapes.end() || !VexoGlobals::HighlightSelectedShapes)
        return;

    XGraphics& g = *context.fGraphics;
    if (!(EffectiveQualityFlags(context.fOptions) & LDQ_SHAPE_EFFECTS) || !HasCanvasEffect(**first))
        DrawShape(int(first - shapes.begin()), context, true);
    g.SetDrawMode(kDrawNormal);
    if (VexoGlobals::SelectedShapeCheckerboard)
        return;

    g.SetSmoothing(true);
    g.SetPenWidth(1);
    g.SetColor(VexoGlobals::SelCol);
    for (const auto& shape : shapes) {
        if (shape->fSelected && !shape->fHidden)
            FrameShape(g, *shape);
    }
}

void MeshLayer::DrawEditingAids(const DrawContext& context, const VexoLayer* current) {
    XGraphics& g = *context.fGraphics;
    const VexoDoc& doc = *context.fDoc;
    const bool onionSkin = context.fMode.IsOnionSkin();
    if (onionSkin || ConstructionCurvesOn(current) || IsCurveToolActive(doc)) {
        const int quality = EffectiveQualityFlags(context.fOptions);
        g.SetSmoothing(quality & LDQ_ANTIALIASING);
        if (onionSkin && (quality & LDQ_FILLS))
            DrawShapes(context);
        else
            DrawCurves(context);
    }
    if (!ConstructionCurvesOn(nullptr))
        return;

    const bool overlay = context.fMode.fType == kDrawOverlay;
    if (overlay || (fParent && fParent == current && doc.CurFrame() == 0)) {
        g.SetSmoothing(false);
        DrawPoints(context);
    }
    if (overlay && doc.SelLayer() == this) {
        g.SetSmoothing(true);
        g.SetColor(VexoGlobals::InacCol);
        g.DrawAxis(fOrigin.x, fOrigin.y);
    }
}

void MeshLayer::ReleaseGPUTextures() {
    VexoLayer::ReleaseGPUTextures();
    for (const auto& shape : fMesh.Shapes())
        shape->fMyStyle.fBrushGLTexture.Release();
    if (f3DLayer)
        f3DLayer->ReleaseGPUTextures();
}
