/*
 * Draws a shape's fill and then its stroke, by one of two routes. An opaque shape without
 * textures, brush or effects can be traced in its own colours straight into the auxiliary context.
 * Otherwise each part is traced in white into a buffer, and its finish (colour, effects, opacity,
 * texture) is applied before the result is laid on the target. The render style changes the
 * tracer's look first, because the finish of each part is read from that look. The stroke's buffer
 * is reserved from the pixels that the fill left behind, so the fill must come first.
 */
#include "engine/layer/vector/shape_renderer.h"

#include <algorithm>

#include "base/math/seeded_random.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/layer/vector/mesh_rendering.h"
#include "engine/layer/vector/render_style_looks.h"
#include "engine/layer/vector/shape_buffer.h"
#include "engine/style/effects/ss_vertex_gradient.h"
#include "engine/style/m_brush.h"
#include "gfx/image/coverage_plane.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

// Effects without any padding still get this many pixels around what was drawn.
constexpr int kLeastMarginPixels = 4;

/// Whether the edges lie on several curves, and one of those has a profile. The exact rasterizer cannot join them.
bool MixesProfiledCurves(const M_Shape& shape) {
    bool profiled = false;
    bool several = false;
    for (const ShapeEdge& edge : shape.Edges()) {
        const M_Curve* curve = shape.CurveOf(edge);
        profiled |= curve && curve->fCachedProfileCurve;
        // Comparing with the first edge is enough: curves 3, 3, 5 set the flag at the third edge.
        // A shape without edges never gets here, so `front()` has an element.
        several |= edge.curveID != shape.Edges().front().curveID;
    }
    return profiled && several;
}

// For these two styles `EffectArea` enlarges the traced bounds by the tracer's factor before the
// effect runs.
bool FillsItsBox(const M_ShapeStyle* effect) {
    return effect->StyleID() == kStyleGradient2 || effect->StyleID() == kStyleTexture2;
}

}  // namespace

// The options must exist, while a missing render style becomes a default one. The seed is a plain
// sum, so frame 10, shape 3 and layer 2 give 15, and rendering the same frame again repeats its
// random choices.
ShapeRenderer::ShapeRenderer(MeshLayer& layer, MeshRendering& rendering, const RenderContext& context, int shapeID)
    : fLayer(layer),
      fRendering(rendering),
      fContext(context),
      fStyle(context.fOptions->fRenderStyle ? *context.fOptions->fRenderStyle : VexoRenderStyle()),
      fShapeID(shapeID),
      fSeed(unsigned(rendering.fDocFrame) + unsigned(shapeID) + unsigned(rendering.fLayerID)),
      fTracer(layer, shapeID, context.fDoc->Height(), ShapeTracer::Purpose::FinalRender) {}

// Defined here because deleting `fFillStrokes` needs the complete style class.
ShapeRenderer::~ShapeRenderer() = default;

void ShapeRenderer::Render() {
    M_Shape& shape = fTracer.fShape;
    // The fill is switched off in the layer's own shape, since the later steps read `fHasFill`
    // there. The old value returns when `Render` ends.
    const ScopedValue filled(shape.fHasFill, shape.fHasFill && fStyle.fFillStyle != RS_FILL_NONE);
    // This has to be settled first, as it picks the context that the transform, the tracer and the
    // style are set up on. It therefore judges the look before the render style changes it.
    const bool direct = CanDrawDirectly();
    XGraphics& g = direct ? *fContext.fOptions->fAuxGraphics : *fContext.fGraphics;

    const bool usualGapFilling = g.GapFilling();
    g.EnableGapFilling(fLayer.fGapFilling);
    g.SeedRandomNumber(fSeed);
    g.SetRenderQuality(true);
    g.SetMipMap(nullptr);
    g.Push();
    if (!fLayer.fHostLayer)
        fLayer.ApplyCameraImmuneParentTransform(fRendering.fDocFrame, &g);
    // The layer's matrix comes after the parent's and before `DrawInto`, which may read its pixel
    // scale from the finished transform.
    g.ApplyMatrix(fRendering.fTransform);
    fTracer.DrawInto(g, fLayer.HasScaleCompensation() && KeepsScaleCompensation(fStyle));
    ApplyRenderStyle(g);
    fFillPixels.reset();

    if (shape.fHasFill && !fContext.fOptions->fLinesOnly && fLayer.FillAndStrokeDisplay() != kShowStrokesOnly)
        RenderPart(g, ShapePart::Fill, direct);
    if (fTracer.fLook.HasStroke() && fLayer.FillAndStrokeDisplay() != kShowFillsOnly)
        RenderPart(g, ShapePart::Stroke, direct);

    g.Pop();
    // A brush stroke leaves its mipmap set, and the context goes on to draw other shapes.
    g.SetMipMap(nullptr);
    g.SetRenderQuality(false);
    g.EnableGapFilling(usualGapFilling);
}

bool ShapeRenderer::CanDrawDirectly() const {
    const VexoRenderOptions& options = *fContext.fOptions;
    if (!options.fAuxGraphics || fLayer.HasTextures() || NeedsBuffer(fStyle))
        return false;

    // Alpha is applied once to a whole part when its buffer is laid down. Drawing directly skips
    // that step, so even an alpha of 254 rules it out.
    const M_Shape& shape = fTracer.fShape;
    const ShapeLook& look = fTracer.fLook;
    if ((shape.fHasFill && look.fFill.a != 255) || (look.HasStroke() && (look.fLine.a != 255 || look.fBrush)))
        return false;
    // With effects turned off, point colours and styles are not drawn at all and cannot stand in
    // the way.
    return !options.fShapeEffects ||
           (!shape.HasPointColors() && (!shape.fHasFill || EffectsOn(shape, ShapePart::Fill).empty()) &&
            (!shape.fHasOutline || EffectsOn(shape, ShapePart::Stroke).empty()));
}

void ShapeRenderer::ApplyRenderStyle(XGraphics& g) {
    ApplyLineStyle(fStyle, fTracer, fRendering.fCrayonColor);
    // After the line style, so that no brush remains whatever that style did to the look.
    if (!fContext.fOptions->fShapeEffects)
        fTracer.fLook.fBrush.reset();
    // `fFillStrokes` stays null here, which makes `FinishOf` take the shape's own fill effects.
    if (!fTracer.fShape.fHasFill || fStyle.fFillStyle == RS_FILL_NORMAL)
        return;

    const bool uncompensated = fLayer.HasScaleCompensation() && !KeepsScaleCompensation(fStyle);
    // A 2160 pixel high target for a 1080 pixel document gives 2, times the zoom. If the layer
    // compensates for scale but the style does not keep that, the transform's scale is used
    // instead.
    const float scale =
        float(g.Height()) / float(fContext.fDoc->Height()) * (uncompensated ? g.CurrentScale(false) : g.ViewZoom());
    // The layer's own number does not depend on the frame, so the fill strokes hold still from
    // frame to frame.
    const int seed = fStyle.fMinimizeRandomness ? fLayer.fRandomNum : int(fSeed);
    // The strokes are made first, so that they get the fill colour from before `ApplyFillStyle` is
    // handed it.
    fFillStrokes = MakeFillStrokes(fStyle, fTracer.fLook.fFill, scale, seed);
    ApplyFillStyle(fStyle, fTracer.fLook.fFill, fContext.fDoc->BackCol());
}

ShapeRenderer::Finish ShapeRenderer::FinishOf(ShapePart part) {
    const M_Shape& shape = fTracer.fShape;
    const ShapeLook& look = fTracer.fLook;
    const bool fill = part == ShapePart::Fill;
    Finish finish;
    finish.fColor = fill ? look.fFill : look.fLine;
    // When only fills are wanted, the stroke is still rendered, but `Composite` takes its alpha
    // away from the target.
    finish.fErases = !fill && fContext.fOptions->fFillsOnly;
    if (!fContext.fOptions->fShapeEffects)
        return finish;

    // The style's strokes replace the shape's fill effects. A stroke keeps its own effects only if
    // both the fill style and the line style are normal.
    if (fill && fFillStrokes)
        finish.fEffects = {fFillStrokes.get()};
    else if (fStyle.fFillStyle == RS_FILL_NORMAL && (fill || fStyle.fLineStyle == RS_LINE_NORMAL))
        finish.fEffects = EffectsOn(shape, part);
    // Point colours go on the fill if there is one, and otherwise on the stroke: without a fill,
    // `false == false` holds for the stroke.
    finish.fPointColors = fill == shape.fHasFill && shape.HasPointColors();
    finish.fTexture = fill ? fLayer.FillTextureImage() : fLayer.LineTextureImage();
    finish.fOwnColors = !fill && look.fBrush && look.fBrush->fOwnColors;
    return finish;
}

void ShapeRenderer::RenderPart(XGraphics& g, ShapePart part, bool direct) {
    const Finish finish = FinishOf(part);
    // Both parts share the tracer, so the fill's bounds must not leak into the stroke's.
    fTracer.fBounds.reset();
    if (direct) {
        g.SetColor(finish.fColor);
        Trace(g, part);
        if (const std::optional<QK_Rect> drawn = g.TouchedRect())
            LayerImage::Touch(g.Image(), *drawn);
        return;
    }

    ShapeBuffer buffer(g);
    if (!buffer.IsValid())
        return;
    // An outline runs along the fill's edge, so its plane is laid out over the fill's pixels at once.
    if (part == ShapePart::Stroke && fFillPixels)
        buffer.Reserve(*fFillPixels);
    if (!finish.IsPlain())
        fTracer.fBounds.emplace();
    // White makes the buffer hold pure coverage, which the finish later turns into the part's
    // colour and alpha.
    g.SetColor(QK_ColorOps::White);
    g.UseBBox(!finish.IsPlain());
    g.ClearBBox();
    if (CanLayFillDirectly(g, part, finish))
        g.LayNextCoverageOn(fContext.fTarget, TargetShift(g), finish.fColor);
    Trace(g, part);
    // Read before the next call, which ends the direct laying so that later shapes do not land on
    // the target too.
    const std::optional<QK_Rect> laid = g.LaidRect();
    g.LayNextCoverageOn(nullptr, {}, {});
    g.UseBBox(false);
    if (part == ShapePart::Fill)
        fFillPixels = laid ? laid : buffer.Gathered();
    Composite(finish, buffer, laid);
}

bool ShapeRenderer::CanLayFillDirectly(const XGraphics& g, ShapePart part, const Finish& finish) const {
    // Seams and gap filling stroke more outlines into the part, whose coverage must add up before it is laid.
    if (part != ShapePart::Fill || !finish.IsPlain() || g.GapFilling() || !g.ExternalRaster())
        return false;
    return std::ranges::none_of(fTracer.fShape.Edges(),
                                [&](const ShapeEdge& edge) { return fRendering.IsSeam(edge, fShapeID); });
}

QK_Point ShapeRenderer::TargetShift(const XGraphics& g) const {
    const QK_image* target = fContext.fTarget;
    // A context that differs in size from the target has a margin around it. With a margin of 20,
    // context pixel (25, 30) is target pixel (5, 10), so callers subtract the shift.
    const int margin = g.Width() != target->width || g.Height() != target->height ? fContext.fOptions->fImageMargin : 0;
    return {margin, margin};
}

void ShapeRenderer::Trace(XGraphics& g, ShapePart part) {
    if (part == ShapePart::Fill)
        TraceFill(g);
    else
        TraceStroke(g);
}

void ShapeRenderer::TraceFill(XGraphics& g) {
    const bool exact = g.ExternalRaster();
    // This can only turn the exact rasterizer off for the fill, never on, and the earlier setting
    // returns below.
    g.EnableExternalRaster(exact && !MixesProfiledCurves(fTracer.fShape));
    for (const ShapeEdge& edge : fTracer.fShape.Edges()) {
        if (fRendering.IsSeam(edge, fShapeID))
            fTracer.CoverSeam(edge);
    }
    // `CoverSeam` may leave the noise on, and it is `EndFill` that turns it off, so the seams go
    // first.
    fTracer.BeginFill();
    fTracer.EndFill();
    g.EnableExternalRaster(exact);
}

void ShapeRenderer::TraceStroke(XGraphics& g) {
    if (const std::optional<BrushLook>& look = fTracer.fLook.fBrush) {
        M_Brush& brush = *look->fBrush;
        // Image and mipmap must be of the same kind: the coloured original for a brush with its
        // own colours, the tinted texture otherwise.
        g.SetTexture((look->fOwnColors ? brush.Image() : brush.Texture())->Image());
        g.SetMipMap(look->fOwnColors ? brush.OriginalMipMap() : brush.MipMap());
        g.SetColorBrush(look->fOwnColors);
    }
    for (int repetition = 0; repetition < fTracer.fNoise.CountStrokes(); ++repetition)
        fTracer.Stroke(repetition);
    g.SetColorBrush(false);
    // The bounds were measured from control points alone, which know nothing of the line's width.
    if (fTracer.fBounds)
        fTracer.fBounds->Widen(fTracer.fBounds->fWidestLine);
}

/// Makes room for the effects in the traced bounds, and returns the pixels that they work on.
QK_Rect ShapeRenderer::EffectArea(const Finish& finish, const QK_Rect& drawn) {
    // Paddings add up because each effect works on the result of the one before: 0.01 and 0.02
    // need 0.03.
    float padding = 0;
    for (const M_ShapeStyle* effect : finish.fEffects)
        padding += effect->Padding();

    TracedBounds& bounds = *fTracer.fBounds;
    if (finish.fPointColors || std::ranges::any_of(finish.fEffects, FillsItsBox))
        bounds.Enlarge(fTracer.EffectEnlargement());
    // A profile swings away from its base curve, and only the base curve was measured.
    if (bounds.fHasProfile)
        bounds.Enlarge(2);
    // Widening follows the enlargements, so that the padding is not scaled as well.
    bounds.Widen(padding);

    const QK_Rect image = fContext.fGraphics->Image()->Bounds();
    const int reach = std::max(image.Width(), image.Height());
    // A padding of 0.02 on a 1080 pixel document at pixel scale 2 gives 43 pixels. The longer
    // image side caps it, since more could not show.
    const int margin = std::max(kLeastMarginPixels, std::min(RoundToInt(fTracer.Pixels(padding)), reach));
    QK_Rect area = fTracer.GatheredPixels().value_or(drawn);
    area.InsetBy(-margin, -margin);
    area.Accumulate(drawn);
    return image.Intersection(area);
}

void ShapeRenderer::ApplyFinish(const Finish& finish, const QK_image& view, const QK_Rect& area) {
    const auto run = [&](M_ShapeStyle& effect, const QK_BBox& box) {
        effect.Process2(fContext.fGraphics, &view, area, box, fContext.fScratch, fContext.fDoc, &fLayer,
                        fTracer.PixelScale(), &fTracer.fShape, true);
    };

    if (!finish.fOwnColors)
        QK_ImageOps::ConvertRedToAlpha(&view, finish.fColor);
    // Point colours are placed by the shape as bones have moved it, the other effects by its box
    // at rest.
    if (finish.fPointColors) {
        SS_VertexGradient gradient;
        run(gradient, fTracer.fBounds->fMoved);
    }
    for (M_ShapeStyle* effect : finish.fEffects)
        run(*effect, fTracer.fBounds->fAtRest);
    // Opacity follows the effects, so that it fades them along with the part.
    if (finish.fColor.a != 255)
        QK_ImageOps::RescaleAlpha(&view, 0, 255, finish.fColor.a);
    // The texture starts at a random pixel of the area, which must have one.
    if (finish.fTexture && view.width > 0 && view.height > 0) {
        // Seeded afresh, so the same frame gets the same offset: a random 1000 on a view 300 wide
        // starts at 100.
        SeededRandom random(fSeed);
        const int x = int(random.Next() % view.width);
        const int y = int(random.Next() % view.height);
        QK_ImageOps::TileImageAlphaScale(finish.fTexture, &view, x, y);
    }
}

void ShapeRenderer::Composite(const Finish& finish, ShapeBuffer& buffer, const std::optional<QK_Rect>& laid) {
    const XGraphics& g = *fContext.fGraphics;
    const QK_image* target = fContext.fTarget;
    const QK_Point shift = TargetShift(g);
    // This coverage is on the target already, so only the changed pixels are reported. The buffer
    // may hold nothing more.
    if (laid) {
        QK_Rect place = *laid;
        place.OffsetBy(-shift.x, -shift.y);
        LayerImage::Touch(target, place);
    }
    const std::optional<QK_Rect> painted = buffer.Painted();
    const std::optional<QK_Rect> gathered = buffer.Gathered();
    if (!painted && !gathered)
        return;
    QK_Rect drawn = painted ? *painted : *gathered;
    if (painted && gathered)
        drawn.Accumulate(*gathered);
    const QK_Rect area = finish.IsPlain() ? drawn : EffectArea(finish, drawn);

    QK_Rect place = area;
    place.OffsetBy(-shift.x, -shift.y);
    LayerImage::Touch(target, place);
    // With coverage in the plane only, the colour is laid on directly and no buffer pixels need to
    // be claimed.
    if (finish.IsPlain() && !painted) {
        const QK_image plane = buffer.PlaneView(area);
        return BlitCoveragePlane(&plane, finish.fColor, target, place.left, place.top);
    }

    const QK_image view = buffer.Claim(area);
    if (finish.IsPlain())
        return BlitCoverage(&view, finish.fColor, target, place.left, place.top);

    ApplyFinish(finish, view, area);
    if (finish.fErases)
        QK_ImageOps::SubtractAlpha(&view, target, place.left, place.top);
    else
        QK_ImageOps::BlitAlpha(&view, target, place.left, place.top, true);
}
