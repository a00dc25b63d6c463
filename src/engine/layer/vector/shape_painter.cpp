/*
 * Draws one shape of a mesh layer into the edit view, its fill below its stroke. Paint finds the
 * overlay of each part, meaning its effects and point colours, then fades the look and draws the
 * parts that remain visible. A part with an overlay goes through fixed steps: gather its bounds,
 * clear the alpha around it, draw it, and let the effects work on the alpha it left. OpenGL draws
 * no overlays, so a shape that has one raises a global flag asking for software drawing.
 */
#include "engine/layer/vector/shape_painter.h"

#include <algorithm>

#include "engine/draw/x_graphics.h"
#include "engine/layer/base/opacity_around.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/vector/current_tool.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/style/effects/ss_vertex_gradient.h"
#include "engine/style/m_brush.h"
#include "engine/vexo_globals.h"
#include "gfx/gl/opengl.h"
#include "gfx/gl/qk_texture_cache.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr const char* kConcaveMaskKey = "concave_panel_mask";
constexpr uint8_t kHighlightAlpha = 64;
/// Effects look this far beyond their rectangle.
constexpr int kClearedPixelsAround = 32;
/// Cutting an outline into triangles for OpenGL costs by the crossings of its edges, which can grow as the square of
/// their number: a scribble of half a million points, as a hostile file may import, held the view for minutes at each
/// redraw. Beyond this many edges, such a shape makes the view draw in software, which fills it in one pass.
constexpr int kMostTriangulatedEdges = 1000;

rgb_color Greyed(rgb_color color) {
    // The colour (200, 100, 60) has the mean 120 and becomes that grey before it is mixed with the
    // background.
    const uint8_t grey = RoundToByte((color.r + color.g + color.b) / 3.0);
    return QK_ColorOps::BlendColors(0.25f, {grey, grey, grey, color.a}, VexoGlobals::BackCol);
}

void Fade(ShapeLook& look, float opacity) {
    look.fFill.a = RoundToByte(look.fFill.a * opacity);
    look.fLine.a = RoundToByte(look.fLine.a * opacity);
}

/// Such a curvature makes a loop, which OpenGL cannot fill.
bool HasNegativeCurvature(const M_Shape& shape) {
    return std::ranges::any_of(shape.Edges(), [&shape](const ShapeEdge& edge) {
        M_Curve* curve = shape.CurveOf(edge);
        // Curvature belongs to points, so a segment is judged by both its ends.
        return curve &&
               std::min(curve->GetCurvature(edge.segment)->value, curve->GetCurvature(edge.segment + 1)->value) < 0;
    });
}

/// Of 255: the least alpha of a shape that sets or clears its bit of the mask.
constexpr uint8_t kHalfAlpha = 128;

/// The draw mode of a part of `alpha` that the output's mask takes at `opacity`. The view's mask holds one bit where
/// the output's holds a level: a part sets or clears the bit where it is at least half opaque, and leaves it, shown
/// or not, where it is fainter. 0 when the part is then neither shown nor written.
unsigned MaskModeAtOpacity(unsigned drawMode, uint8_t alpha, float opacity) {
    // An alpha of 200 at opacity 0.6 comes to 120, below 128: a masked part is then drawn without
    // touching the mask, an unmasked one not at all. At full opacity 200 passes and the mode stays
    // as it was.
    if (!(drawMode & (kDrawAddToMask | kDrawClearFromMask)) ||
        MulAlpha(alpha, RoundToByte(std::clamp(opacity, 0.0f, 1.0f) * 255)) >= kHalfAlpha)
        return drawMode;
    return drawMode & kDrawMasked ? kDrawOuterMasked : 0;
}

bool AddsToMask(int maskingMode) {
    return maskingMode == MM_ADD_MASK || maskingMode == MM_ADD_MASK_INVIS || maskingMode == MM_CLEAR_ADD_MASK ||
           maskingMode == MM_CLEAR_ADD_MASK_INVIS;
}

}  // namespace

ShapePainter::ShapePainter(MeshLayer& layer, const DrawContext& context, int shapeID, unsigned drawMode, bool highlight)
    : fLayer(layer),
      fOwner(layer.fHostLayer ? *layer.fHostLayer : layer),
      fContext(context),
      fGraphics(*context.fGraphics),
      fQuality(layer.EffectiveQualityFlags(context.fOptions)),
      fDrawMode(drawMode),
      fHighlight(highlight),
      fTracer(layer, shapeID, context.fDoc->Height(), ShapeTracer::Purpose::EditView, fGraphics.OpenGLMode()) {}

void ShapePainter::Paint() {
    Overlay onFill = OverlayOf(ShapePart::Fill);
    Overlay onStroke = OverlayOf(ShapePart::Stroke);
    // Must run before the overlays are emptied for OpenGL below, or the need for software drawing
    // would go unnoticed.
    if (onFill.Exists() || onStroke.Exists())
        RequireSoftwareDrawing(fContext.fOptions);
    if (fGraphics.OpenGLMode())
        onFill = onStroke = {};
    // The overlays are already empty in OpenGL, so this skips the highlight of a shape with
    // effects in software alone.
    if (fHighlight && !(onFill.fEffects.empty() && onStroke.fEffects.empty()))
        return;

    // Comes before the alpha tests below, since fading can bring a colour to 0 and so drop the
    // part.
    AdjustLook();
    const bool usualSmoothing = fGraphics.Smoothing();
    fGraphics.SetSmoothing(fQuality & LDQ_ANTIALIASING);
    fGraphics.EnableOpenGLTesselation(fLayer.IsPanelMask() && fLayer.Metadata()->GetOr<bool>(kConcaveMaskKey, false));
    fTracer.DrawInto(fGraphics, fLayer.HasScaleCompensation());
    fTracer.fVariableWidths = !fContext.fOptions || fContext.fOptions->fVariableWidths;

    const ShapeLook& look = fTracer.fLook;
    const int display = fLayer.FillAndStrokeDisplay();
    if (display != kShowStrokesOnly && (fQuality & LDQ_FILLS) && fTracer.fShape.fHasFill && look.fFill.a != 0)
        PaintFill(onFill);
    if (display != kShowFillsOnly && (fQuality & LDQ_OUTLINES) && look.HasStroke() && look.fLine.a != 0)
        PaintStroke(onStroke);

    fGraphics.SetSmoothing(usualSmoothing);
    fGraphics.EnableOpenGLTesselation(false);
}

bool ShapePainter::ShowsEffects() const {
    // These tools pick what the user sees of a shape.
    const VexoDoc& doc = *fContext.fDoc;
    if (doc.fCurrentToolName == kEyedropperTool ||
        (doc.fCurrentToolName == kSelectShapeTool && doc.DrawingLayer() == &fLayer))
        return true;
    return (fQuality & LDQ_SHAPE_EFFECTS) && !fContext.IsBusy();
}

bool ShapePainter::ShowsPointColors() const {
    if (!(fQuality & LDQ_SHAPE_EFFECTS))
        return false;
    // During a drag on this same layer the point colours stay visible even when the context is
    // busy, although the effects may be hidden. PaintFill then asks for the coarse gradient.
    return !fContext.IsBusy() ||
           (fContext.fStatus->fState == VexoDrawStatus::kDragging && fContext.fDoc->DrawingLayer() == &fLayer);
}

ShapePainter::Overlay ShapePainter::OverlayOf(ShapePart part) const {
    const M_Shape& shape = fTracer.fShape;
    const bool fill = part == ShapePart::Fill;
    Overlay overlay;
    // Overlays read a part's coverage from the alpha of four-byte pixels.
    if (fGraphics.PixelBytes() != 4)
        return overlay;

    // Point colours belong to one part: the fill where the shape has one, else the stroke.
    overlay.fPointColors = fill == shape.fHasFill && ShowsPointColors() && shape.HasPointColors();
    if (fill ? shape.fHasFill && shape.fFillAllowed : shape.fHasOutline)
        overlay.fEffects = EffectsOn(shape, part);
    std::erase_if(overlay.fEffects,
                  [this](M_ShapeStyle* effect) { return !effect->CanDisplayOnCanvas() || !ShowsEffects(); });
    return overlay;
}

bool ShapePainter::Overlay::ReplacesColor() const {
    return fPointColors || std::ranges::any_of(fEffects, &M_ShapeStyle::IsSeeThrough);
}

void ShapePainter::AdjustLook() {
    ShapeLook& look = fTracer.fLook;
    // Taken before greying and fading, because MaskMode weighs these alphas by an opacity of its
    // own.
    fFillAlpha = look.fFill.a;
    fLineAlpha = look.fLine.a;
    // A selected shape in the current drawing keeps its brush even at a quality without brushes.
    if (!(fQuality & LDQ_BRUSHES) && !(fTracer.fShape.fSelected && fContext.fMode.fType == kDrawCurrent))
        look.fBrush.reset();

    const bool forOutput = fContext.fOptions && fContext.fOptions->fFastRender;
    if (!forOutput && (VexoGlobals::QualityFlags & LDQ_GRAY_UNSELECTED) &&
        !fContext.fDoc->IsLayerInSelectedSet(&fOwner)) {
        look.fFill = Greyed(look.fFill);
        look.fLine = Greyed(look.fLine);
        // Makes LoadBrush tint the picture with the greyed line colour, so that a colour brush
        // turns grey as well.
        if (look.fBrush)
            look.fBrush->fOwnColors = false;
    }
    // The fades multiply: an alpha of 200 inside an opacity of 0.5 becomes 100, and an onion skin
    // at 0.5 makes that 50.
    Fade(look, OpacityAround(fOwner, fContext.fDoc));
    if (fContext.fMode.IsOnionSkin())
        Fade(look, VexoGlobals::OnionSkinOpacity);
}

unsigned ShapePainter::MaskMode(unsigned drawMode, uint8_t alpha) const {
    return MaskedWholeBy::Masks(fOwner) ? drawMode : MaskModeAtOpacity(drawMode, alpha, OpacityInMask(fOwner));
}

void ShapePainter::SetPaint(rgb_color color, const Overlay& overlay, unsigned drawMode, bool canHighlight) {
    // The cases exclude one another. In the last, an alpha of 200 on a layer at 0.6 becomes 120;
    // it is skipped when the context has already taken the layer's opacity, which would otherwise
    // count twice.
    if (!(fQuality & LDQ_TRANSPARENCY))
        color.a = 255;
    else if (overlay.ReplacesColor())
        color.a = 1;  // Just enough to mark the pixels for the overlay.
    else if (!fContext.fOwnOpacityTaken)
        color.a = MulAlpha(color.a, RoundToByte(fOwner.fAlpha.value * 255));

    // Placed after the alpha cases so that the highlight's own alpha replaces whatever they chose.
    // PaintStroke disallows the highlight for brushed lines, which can still get the checkerboard.
    if (fTracer.fShape.fSelected && fContext.fMode.fType == kDrawCurrent) {
        if (fHighlight && canHighlight) {
            drawMode = kDrawNormal;
            color.a = kHighlightAlpha;
        } else if (VexoGlobals::HighlightSelectedShapes && VexoGlobals::SelectedShapeCheckerboard) {
            drawMode = kDrawSelected;
        }
    }
    fGraphics.SetColor(color);
    fGraphics.SetDrawMode(drawMode);
}

void ShapePainter::BeginGathering() {
    // These bounds must exist before the part is traced; ApplyOverlay uses them without a test and
    // discards them at the end.
    fTracer.fBounds.emplace();
    fGraphics.ClearBBox();
    fGraphics.UseBBox(true);
}

/// Effects find a part's coverage in the target's alpha. Returns the rectangle that they are to work on.
QK_Rect ShapePainter::ClearAlphaAround(int margin) {
    fGraphics.UseBBox(false);
    // Bounds the margin by the image's longer side, so a huge line width cannot push the
    // rectangle's edges out of range.
    margin = std::min(margin, std::max(fGraphics.Width(), fGraphics.Height()));
    // With nothing gathered, the whole image is the area.
    QK_Rect area = fTracer.GatheredPixels().value_or(fGraphics.Image()->Bounds());
    // A negative inset grows the rectangle. For a margin of 5 the effects' area gains 6 pixels on
    // each side, and the cleared one 38.
    area.InsetBy(-margin - 1, -margin - 1);
    QK_Rect cleared = area;
    cleared.InsetBy(-kClearedPixelsAround, -kClearedPixelsAround);
    const QK_image view = fGraphics.Image()->View(cleared);
    QK_ImageOps::SetAlpha(&view, 0);
    fGraphics.Touch(cleared);
    return area;
}

void ShapePainter::ApplyOverlay(const Overlay& overlay, const QK_Rect& area, bool fast) {
    TracedBounds& bounds = *fTracer.fBounds;
    // Both boxes are grown before an effect sees them, so that they cover the line's width and the
    // reach of the effects.
    bounds.Widen(bounds.fWidestLine);
    bounds.Enlarge(fTracer.EffectEnlargement() * (bounds.fHasProfile ? 2.0f : 1.0f));

    const QK_image target = *fGraphics.Image();
    const auto run = [&](M_ShapeStyle& effect, const QK_BBox& box) {
        effect.Process2(&fGraphics, &target, area, box, fContext.fScratch, fContext.fDoc, &fLayer, fTracer.PixelScale(),
                        &fTracer.fShape, false);
    };
    // The gradient runs first, as the effects after it work on the colours it lays down. It takes
    // the box of the points as moved, while the effects take the box at rest.
    if (overlay.fPointColors) {
        SS_VertexGradient gradient;
        gradient.fCoarse = fast;
        run(gradient, bounds.fMoved);
    }
    for (M_ShapeStyle* effect : overlay.fEffects)
        run(*effect, bounds.fAtRest);
    fTracer.fBounds.reset();
}

void ShapePainter::PaintFill(const Overlay& overlay) {
    const M_Shape& shape = fTracer.fShape;
    const bool needsTriangles = !shape.IsWellFormed() || shape.IsConcave();
    const bool isTooTangled = needsTriangles && shape.GetNumEdges() > kMostTriangulatedEdges;
    // The request is made in software mode too, so the view does not go back to OpenGL on the
    // strength of a frame that drew well. A concave shape of 1001 edges is already too much; a
    // well-formed convex one never is.
    if ((fLayer.IsPanelMask() && HasNegativeCurvature(shape)) || isTooTangled)
        RequireSoftwareDrawing(fContext.fOptions);
    if (isTooTangled && fGraphics.OpenGLMode())
        return;
    const unsigned drawMode = MaskMode(fDrawMode, fFillAlpha);
    if (drawMode == 0)
        return;
    SetPaint(fTracer.fLook.fFill, overlay, drawMode, true);
    if (fGraphics.OpenGLMode())
        fGraphics.EnableOpenGLTesselation(needsTriangles);
    fGraphics.EnableEdgeGathering(fGraphics.OpenGLMode() && !shape.IsWellFormed());

    if (overlay.Exists())
        BeginGathering();
    fTracer.BeginFill();
    // BeginFill has traced the outline by now, which gives the area its bounds. The clearing has
    // to fall between the two calls: after EndFill it would wipe out the coverage that the effects
    // need.
    const QK_Rect area = overlay.Exists() ? ClearAlphaAround(0) : QK_Rect();
    fTracer.EndFill();
    // Back on for the stroke and whatever is drawn next.
    fGraphics.EnableEdgeGathering(true);
    if (overlay.Exists())
        ApplyOverlay(overlay, area, fContext.IsBusy());
}

void ShapePainter::LoadBrush() {
    const BrushLook& look = *fTracer.fLook.fBrush;
    const rgb_color line = fTracer.fLook.fLine;
    const QK_image* picture = (look.fOwnColors ? look.fBrush->Image() : look.fBrush->DrawTexture())->Image();
    // The tint is written into the brush's shared drawing picture, so it is redone for each
    // stroke. It is opaque because the line's alpha comes in through the paint colour.
    if (!look.fOwnColors)
        QK_ImageOps::TintImage(picture, {line.r, line.g, line.b, 255});
    fGraphics.SetTexture(picture);
    // Null outside OpenGL, where the software picture set above is enough.
    if (!look.fGLTexture)
        return;

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Modulation multiplies the texture by the current colour, so white keeps the brush's own
    // colours and lets the line's alpha through.
    if (look.fOwnColors)
        glColor4f(1, 1, 1, float(line.a) / 255);
    glEnable(GL_TEXTURE_2D);
    QK_TextureCache::Instance()->BindTexture(look.fGLTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

unsigned ShapePainter::StrokeDrawMode() const {
    const bool unmasked = fDrawMode == kDrawNormal || fDrawMode == kDrawOuterMasked;
    // The special modes below matter just for a layer that adds to the mask and keeps its lines
    // out of it.
    if (!fLayer.fExcludeLinesFromMask || unmasked || !AddsToMask(fLayer.MaskingMode()))
        return fDrawMode;
    // A brush's stamps are squares, which would cut notches into the panel.
    const unsigned shown = fContext.fMaskOnly ? 0 : kDrawOuterMasked;
    // A brushed line on a panel in a mask-only pass thus gets 0, and PaintStroke draws nothing.
    return fTracer.fLook.fBrush && fLayer.IsPanelMask() ? shown : shown | kDrawClearFromMask;
}

void ShapePainter::PaintStroke(const Overlay& overlay) {
    const std::optional<BrushLook>& brush = fTracer.fLook.fBrush;
    // Lines kept out of the mask clear it as they did.
    const unsigned strokeMode = StrokeDrawMode();
    const unsigned drawMode = strokeMode == fDrawMode ? MaskMode(strokeMode, fLineAlpha) : strokeMode;
    if (drawMode == 0)
        return;
    SetPaint(fTracer.fLook.fLine, overlay, drawMode, !brush);
    QK_Rect area;
    if (overlay.Exists()) {
        BeginGathering();
        // A separate pass measures the strokes first, since the alpha must be cleared before
        // Stroke draws. The widest line serves as margin.
        fTracer.GatherStrokes();
        area = ClearAlphaAround(RoundToInt(fTracer.Pixels(fTracer.fBounds->fWidestLine)));
    }

    if (brush)
        LoadBrush();
    fTracer.Stroke();
    // Undoes what LoadBrush enabled, or later shapes would be drawn with the brush's texture.
    if (brush && brush->fGLTexture)
        glDisable(GL_TEXTURE_2D);
    if (overlay.Exists())
        ApplyOverlay(overlay, area, false);
    // SetPaint may have set a highlight, checkerboard or mask mode, so the painter's own mode goes
    // back.
    fGraphics.SetDrawMode(fDrawMode);
}

void RequireSoftwareDrawing(const VexoRenderOptions* options) {
    // Missing options count as the interactive view; a fast render leaves the global flag alone.
    if (!options || !options->fFastRender)
        VexoGlobals::OpenGLDrawingFailed = true;
}
