/*
 * Draws a white silhouette into an image, turns it into a coloured shape, runs the effect over it
 * and blits the result inside a sunken frame. Every redraw repeats all of this from the current
 * state of the effect, so code that changes the effect only has to ask for a redraw. The effect is
 * held by reference and must outlive the widget.
 */
#include "app/dialogs/effects/effect_preview.h"

#include "engine/draw/x_graphics.h"
#include "engine/style/m_shape_style.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/widgets/widget_paint.h"

namespace {

constexpr int kSide = 180;
constexpr int kFrameWidth = 2;
constexpr int kInset = 32;
// Both edges belong to the rectangle: 32 to 147 is 116 pixels across, centred on 89.5 in the
// 180-pixel picture.
constexpr QK_Rect kShapeRect(kInset, kInset, kSide - 1 - kInset, kSide - 1 - kInset);

// Draws the circle as four mirrored Bézier quarters. The radius is 57.5, so the middle of the line
// touches 32 and 147. The handles are 116 * 9 / 32 = 32.6 long, about 0.57 of the radius, close to
// the usual 0.55 for a quarter circle.
void StrokeRing(XGraphics& g, float width) {
    const float center = (kSide - 1) / 2.0f;
    const float radius = float(kShapeRect.Width() - 1) / 2;
    const float handle = float(kShapeRect.Width()) * 9 / 32;
    for (const float x : {-1.0f, 1.0f}) {
        for (const float y : {-1.0f, 1.0f}) {
            const auto at = [&](float across, float down) {
                return QK_Vector2(center + x * across, center + y * down);
            };
            const QK_Vector2 arc[] = {at(radius, 0), at(radius, handle), at(handle, radius), at(0, radius)};
            g.DrawBezierThick(arc, width, width);
        }
    }
}

}  // namespace

EffectPreview::EffectPreview(const PreviewShape& shape, M_ShapeStyle& effect, VexoDoc* doc)
    : QK_BaseWidget(false), fShape(shape), fEffect(effect), fDoc(doc), fPicture(kSide, kSide), fScratch(kSide, kSide) {
    SetShape(kSide + 2 * kFrameWidth, kSide + 2 * kFrameWidth);
}

void EffectPreview::RedrawMe(QK_Graphics* g) {
    DrawShape();
    ApplyEffect();
    g->Clear(fShape.fBackColor.r, fShape.fBackColor.g, fShape.fBackColor.b);
    g->StretchBlitAlpha(fPicture, kFrameWidth, kFrameWidth, kSide, kSide, false, false);
    PaintSunkenFrame(g, Inset(Bounds(), kFrameWidth, kFrameWidth));
}

/// Drawn in white on black, which then becomes the coverage of the shape's colour.
void EffectPreview::DrawShape() {
    XGraphics g;
    g.AttachToImage(fPicture);
    g.BeginDraw();
    g.EnableExternalRaster(true);
    g.SetSmoothing(true);
    g.SetBezierTolerance(2);
    g.Clear(QK_ColorOps::Black);
    g.SetColor(QK_ColorOps::White);
    if (fShape.fLineWidth >= kEpsilon)
        StrokeRing(g, fShape.fLineWidth);
    else
        g.FillOval(kShapeRect);
    g.EndDraw();
    QK_ImageOps::ConvertRedToAlpha(fPicture, fShape.fColor);
}

void EffectPreview::ApplyEffect() {
    const float reach = (float(kShapeRect.Width()) + fShape.fLineWidth) / kSide;
    QK_BBox bounds;
    bounds.AccumulatePoint(QK_Vector3(-reach, -reach, 0));
    bounds.AccumulatePoint(QK_Vector3(reach, reach, 0));

    // The whole picture is the effect's window, so that what it draws around the shape is seen too.
    XGraphics g;
    g.AttachToImage(fPicture);
    g.EnableExternalRaster(true);
    g.SetSmoothing(true);
    g.SetViewMode(VIEW_MODE_VECTOR);
    g.BeginDraw();
    fEffect.Process2(&g, fPicture, fPicture.Image()->Bounds(), bounds, fScratch, fDoc, nullptr, 1, nullptr, true);
    g.EndDraw();
    // The alpha of the shape's colour comes after the effect, so that it acts on what the effect
    // has drawn as well as on the shape.
    QK_ImageOps::RescaleAlpha(fPicture, 0, 255, fShape.fColor.a);
}
