/*
 * Paints two colours over the shape's window, either as a fan of triangles around the middle or as
 * one turned rectangle, and lays the result over the image. Corners are worked out in coordinates
 * with the origin in the image's middle, y pointing up and half the image's height as the unit.
 * The raster blends the colours between corners.
 */
#include "engine/style/effects/ss_gradient.h"

#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/draw/triangle_grid.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/qk_raster.h"

namespace {

// Wedges of 9 degrees. Neighbours work out their shared rim corner from the same fraction, so they
// meet without a gap.
constexpr int kRadialWedges = 40;

constexpr EffectField kFields[] = {
    {Member<&SS_Gradient::fAngle>, "/Dialogs/Styles/Gradient/Angle=Angle", EffectField::kAngle},
    {Member<&SS_Gradient::fColor1>, "/Dialogs/Styles/Gradient/Color1=Color 1"},
    {Member<&SS_Gradient::fColor2>, "/Dialogs/Styles/Gradient/Color2=Color 2"},
    {Member<&SS_Gradient::fRadial>, "/Dialogs/Styles/Gradient/RadialGradient=Radial gradient"},
};

/// A shaded polygon's corner, which lies at `offset`, turned by `angle`, from `center`.
QK_polyVertex Corner(QK_Vector2 center, QK_Vector2 offset, float angle, rgb_color color) {
    // The turn comes before the move to the centre, so the corner circles the centre and not the
    // origin.
    offset.Rotate(angle);
    QK_polyVertex corner = ColoredVertex(color);
    corner.x = center.x + offset.x;
    corner.y = center.y + offset.y;
    return corner;
}

/// Half the size of the box, turned by `angle`, around an upright one.
QK_Vector2 TurnedHalfSize(QK_Vector2 half, float angle) {
    // Absolute values make the result good for angles in all four quadrants. Half sizes of 4 by 3
    // become 3 by 4 at a quarter turn, and a square of 1 by 1 needs about 1.41 each way at an
    // eighth.
    const float cosine = std::fabs(std::cos(angle));
    const float sine = std::fabs(std::sin(angle));
    return {half.x * cosine + half.y * sine, half.x * sine + half.y * cosine};
}

}  // namespace

EffectDescription SS_Gradient::Description() const {
    return {.fTitle = "/Dialogs/Styles/Gradient/Title=Gradient", .fFields = kFields, .fFollowsLayer = false};
}

void SS_Gradient::Process(const QK_image* img, QK_Rect rect, const QK_image* scratch, VexoDoc* doc, float) {
    // Without a document the colours and the angle are those of frame 0.
    const int frame = doc ? doc->CurFrame() : 0;
    const rgb_color from = fColor1.GetValue(frame);
    const rgb_color to = fColor2.GetValue(frame);

    const auto normalized = [&](int x, int y) {
        // In an image of 640 by 480, pixel (560, 120) becomes (1, 0.5). The lower bound of 1
        // avoids a division by zero in an image less than two pixels high.
        return QK_Vector2(float(x - img->width / 2), float(img->height / 2 - y)) / float(std::max(1, img->height / 2));
    };
    const QK_Vector2 low = normalized(rect.left, rect.bottom + 1);
    const QK_Vector2 high = normalized(rect.right, rect.top);
    const QK_Vector2 center = (low + high) / 2;

    QK_ImageOps::Clear(scratch, QK_ColorOps::Clear);
    QK_Raster raster;
    raster.SetDest(scratch);
    if (fRadial) {
        // The second colour is reached at the distance of the window's corner, so along the sides'
        // middles the blend is still under way.
        const QK_Vector2 rim(0, (high - center).Mag());
        for (int wedge = 0; wedge < kRadialWedges; ++wedge) {
            QK_poly poly = {kPolyGouraudAlpha,
                            3,
                            {Corner(center, {}, 0, from), Corner(center, rim, kTwoPiF * wedge / kRadialWedges, to),
                             Corner(center, rim, kTwoPiF * (wedge + 1) / kRadialWedges, to)}};
            raster.DrawPoly_f(&poly);
        }
    } else {
        const float angle = fAngle.GetValue(frame);
        // The rectangle is enlarged so that it still covers the window's corners once it is
        // turned.
        const QK_Vector2 half = TurnedHalfSize(high - center, angle);
        // The first colour is on the side of negative x before the turn. At the default angle,
        // three quarters of a turn, that side comes out on top.
        QK_poly poly = {kPolyGouraudAlpha,
                        4,
                        {Corner(center, -half, angle, from), Corner(center, {-half.x, half.y}, angle, from),
                         Corner(center, half, angle, to), Corner(center, {half.x, -half.y}, angle, to)}};
        raster.DrawPoly_f(&poly);
    }
    QK_ImageOps::BlitAlpha(scratch, img, 0, 0);
}
