/*
 * Replaces a shape's pixels with many short strokes that take their colours from the shape.
 * Process2 first saves the colours in a copy, because the shape's own window then serves as the
 * canvas on which strokes are drawn. The strokes' alpha is copied to the saved colours and, with
 * fClearBackground, to a background in the scratch image; the layers are joined and put back at
 * the end. The order matters, since a new scatter wipes the canvas.
 */
#include "engine/style/effects/ss_crayon.h"

#include <algorithm>
#include <cstdlib>

#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_shape.h"
#include "engine/style/effects/crayon_strokes.h"
#include "engine/style/effects/effect_support.h"
#include "engine/style/m_brush.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr int kVersionReduceRandomness = 29;
constexpr int kVersionSeed = 31;

constexpr EffectField kFields[] = {
    {Member<&SS_Crayon::fLineWidth>, "/Dialogs/Styles/Crayon/LineWidth=Line width", EffectField::kWholePixels, 1, 128},
    {.fValue = Member<&SS_Crayon::fDensity>,
     .fLabel = "/Dialogs/Styles/Crayon/Density=Density (0-1)",
     .fControl = EffectField::kNumber,
     .fMax = 1,
     .fWheelStep = 0.025f},
    {Member<&SS_Crayon::fClearBackground>, "/Dialogs/Styles/Crayon/EraseToBackground=Erase to background"},
    {.fValue = Member<&SS_Crayon::fReduceRandomness>,
     .fLabel = "/Dialogs/Styles/Crayon/MinimizeFrameToFrameRandomness=Minimize frame-to-frame randomness",
     .fStorage = EffectField::kOffInOlderFiles,
     .fSince = kVersionReduceRandomness},
    {.fValue = Member<&SS_Crayon::fSeed>, .fSince = kVersionSeed},
};

constexpr int kBrushSubdivision = 2048;
constexpr float kStampSpacing = 0.5f;
/// How far inside the shape's edge strokes end, over their width.
constexpr float kEdgeClearance = 0.125f;

/// Spread the frames' and the shapes' seeds apart, so that neighbours do not share most of their strokes.
constexpr unsigned kFrameSpread = 7919;
// Applied to the shape's index in its mesh, while kFrameSpread goes with the frame number.
constexpr unsigned kShapeSpread = 104729;

/// A render's strokes, which change from frame to frame, follow from the frame and the shape alone: a frame is the
/// same whichever worker draws it and whatever that worker drew before, and two shapes that share the effect differ.
unsigned RenderSeed(int seed, int frame, MeshLayer* layer, const M_Shape* shape) {
    // Unsigned sums wrap round on overflow, which is well defined. Seed 5, frame 2 and the mesh's
    // third shape, in a layer whose fRandomNum is 0, give 5 + 15838 + 209458 = 225301.
    unsigned mixed = unsigned(seed) + unsigned(frame) * kFrameSpread;
    if (layer) {
        const auto& shapes = layer->Mesh()->Shapes();
        const auto found =
            std::find_if(shapes.begin(), shapes.end(), [shape](const auto& each) { return each.get() == shape; });
        // A shape that is not in the mesh counts as one past the last index.
        mixed += unsigned(layer->fRandomNum) + unsigned(found - shapes.begin()) * kShapeSpread;
    }
    return mixed;
}

/// The box of the shape's control points as they are now, after bones.
QK_BBox MovedBox(const M_Shape& shape) {
    QK_BBox box;
    for (const ShapeEdge& edge : shape.Edges()) {
        const M_Curve* curve = shape.CurveOf(edge);
        // Dead ends are left out, so a loose end of a curve does not widen the box.
        if (!curve || edge.IsDeadEnd() || curve->IsSegmentDeadEnd(edge.segment))
            continue;
        // A Bezier segment stays within the hull of its four control points, so the box holds the
        // whole curve, though it may be somewhat larger.
        QK_Vector2 points[4];
        curve->GetControlPoints(edge.segment, points, false);
        for (const QK_Vector2& point : points)
            box.AccumulatePoint(point);
    }
    return box;
}

/// Source over destination, for straight colours.
void LayOver(const QK_image* strokes, const QK_image* background) {
    ForEachPixelPair<Pixel32, Pixel32>(Overlap(strokes, background), [](const Pixel32& over, Pixel32& under) {
        // An empty pixel underneath has no colour to mix in, so the stroke's pixel is taken as it
        // stands.
        under = under.a == 0 ? over : CompositeOver(over, under);
    });
}

}  // namespace

// fSeed is declared before fRandom and so is set first; the other order would seed the generator
// from an unset value.
SS_Crayon::SS_Crayon() : fSeed(int(random())), fRandom(fSeed) {}

EffectDescription SS_Crayon::Description() const {
    return {"/Dialogs/Styles/Crayon/Title=Crayon", kFields};
}

void SS_Crayon::Process2(XGraphics* g, const QK_image*, QK_Rect rect, QK_BBox bbox, const QK_image* scratch,
                         VexoDoc* doc, MeshLayer* layer, float scale, M_Shape* shape, bool render) {
    FollowLayer(layer);
    M_Brush* brush = M_Brush::FindBrush(kBrushName);
    const auto window = ShapeWindow::At(g, scratch, rect);
    QK_BaseImage colors;
    // The copy of the shape's colours has to succeed before anything is drawn, because the strokes
    // overwrite the original.
    if (!window || !doc || !brush || !brush->Texture()->IsValid() || colors.CopyFrom(&window->fShape) != 0)
        return;

    // The graphics object has random numbers of its own, so a steady drawing needs both generators
    // seeded. On the canvas without fReduceRandomness neither is seeded here, and fRandom runs on
    // from the last drawing.
    if (fReduceRandomness) {
        fRandom.Seed(fSeed);
        g->SeedRandomNumber(fSeed);
    } else if (render) {
        fRandom.Seed(RenderSeed(fSeed, doc->CurFrame(), layer, shape));
    }
    // The old subdivision is captured before it is changed below. The guard puts it back however
    // the method ends, and resets the colour, which a stroke alpha below 255 changes.
    const ScopeGuard restore([g, subdivision = g->BezierMaxSubdivision()] {
        g->SetBezierMaxSubdivision(subdivision);
        g->SetColor(QK_ColorOps::White);
    });
    g->SetBezierMaxSubdivision(kBrushSubdivision);
    g->SetColorBrush(false);
    g->SetTexture(brush->Texture()->Image());

    // Strokes are drawn into the emptied window, and then lend their alpha to the colours that they should have.
    const QK_image* canvas = &window->fShape;
    const QK_image* background = &window->fScratch;
    // The width is taken at scale 1; the scale goes into the number of strokes instead.
    const float width = EffectPixels(fLineWidth.value, doc, 1);
    CrayonStrokes strokes(*g, layer && shape ? MovedBox(*shape) : bbox, window->fRect, fRandom);
    const int count = strokes.CountFor(fLineWidth.value, fDensity.value * scale);
    // Empties the canvas and draws one set of strokes on it, as brush marks or as plain lines.
    // What an earlier set left there must have been copied away by then.
    const auto scatter = [&](const QK_image* paint, const CrayonStrokes::Hand& hand, bool brushed) {
        QK_ImageOps::Clear(canvas, QK_ColorOps::Clear);
        strokes.Scatter(count, *paint, hand, [&](const QK_Vector2* points) {
            if (brushed)
                g->BrushBezier(points, width, width, false, kTwoPiF, kStampSpacing, true, kWholeCurveStart,
                               kWholeCurveEnd);
            else
                g->DrawBezierThick(points, width, width, 0, 1);
        });
    };

    // Both filters must run before the first scatter, while the canvas still holds the shape. A
    // width of 24 pixels draws the colours' edge in by 3, and a width of 4 still by 1.
    QK_ImageOps::AlphaMinFilter(canvas, colors, std::max(1, RoundToInt(width * kEdgeClearance)));
    if (fClearBackground) {
        QK_ImageOps::Clear(background, doc->BackCol());
        // The background is drawn in by the whole width, further than the colours.
        QK_ImageOps::AlphaMinFilter(canvas, background, TruncateToInt(width));
    }
    // Without these strokes the background keeps the solid alpha that the filter has just given
    // it.
    if (fClearBackground && !fSkipEraseStrokes) {
        scatter(background, CrayonStrokes::kScribble, true);
        // Saved now, because the scatter for the colours clears the canvas.
        QK_ImageOps::CopyAlpha(canvas, background, 0, 0);
    }

    const bool buildsUp = fStrokeAlpha < 255;
    // Strokes are then translucent white on an empty canvas, so the red level shows how much paint
    // has gathered, and it is turned into alpha after the scatter.
    if (buildsUp)
        g->SetColor(255, 255, 255, ClampToByte(fStrokeAlpha));
    scatter(colors, fPenJitter ? CrayonStrokes::kPen : CrayonStrokes::kScribble, fBrushStrokes);
    if (buildsUp)
        QK_ImageOps::ConvertRedToAlpha(canvas, QK_ColorOps::Black);
    QK_ImageOps::CopyAlpha(canvas, colors, 0, 0);

    if (fClearBackground)
        LayOver(colors, background);
    // Until here the canvas holds bare strokes; this puts the coloured result in their place.
    QK_ImageOps::Blit(fClearBackground ? background : colors.Image(), canvas);
}
