/*
 * Builds a mask of oval spots in the scratch image, smooths it, colours it and blits it onto the
 * shape. SpotPattern decides for each pixel whether a spot covers it, working in pixels. The rows'
 * angle is applied before the pattern is asked, so the pattern itself knows only straight rows.
 */
#include "engine/style/effects/ss_spots.h"

#include <algorithm>

#include "base/math/qk_math.h"
#include "engine/style/effects/effect_support.h"
#include "gfx/image/qk_image_ops.h"

namespace {

using enum EffectField::Control;

constexpr ByteTable kLevels = LevelTable(64, 128);
constexpr int kEdgeBlurSize = 2;
/// So high that neighbouring centres are displaced independently.
constexpr float kCenterNoiseFrequency = 1.6234f;

constexpr EffectField kFields[] = {
    {Member<&SS_Spots::fSpotLength>, "/Dialogs/Styles/Spots/SpotLength=Spot length", kWholePixels, 2, 1024},
    {Member<&SS_Spots::fSpotWidth>, "/Dialogs/Styles/Spots/SpotWidth=Spot width", kWholePixels, 2, 1024},
    {Member<&SS_Spots::fLengthSpacing>, "/Dialogs/Styles/Spots/LengthSpacing=Length spacing", kWholePixels, 4, 1024},
    {Member<&SS_Spots::fWidthSpacing>, "/Dialogs/Styles/Spots/WidthSpacing=Width spacing", kWholePixels, 4, 1024},
    {Member<&SS_Spots::fAngle>, "/Dialogs/Styles/Spots/Angle=Angle", kAngle},
    {Member<&SS_Spots::fColor>, "/Dialogs/Styles/Spots/SpotColor=Spot color"},
};

/// The spots in pixels, with x along the rows.
struct SpotPattern {
    QK_Vector2 fRadii;
    QK_Vector2 fSpacing;

    // Covers divides by all four values or by the larger radius, so zero, infinite and NaN values
    // are turned away here.
    bool HasSpots() const {
        return std::isnormal(fRadii.x) && std::isnormal(fRadii.y) && std::isnormal(fSpacing.x) &&
               std::isnormal(fSpacing.y);
    }

    // Finds the nearest centre in the staggered grid and tests the place against an ellipse around
    // it. Only that one centre is tried.
    bool Covers(QK_Vector2 place) const {
        const float wobble = std::min(fRadii.x, fRadii.y);
        // Bending the place before the lookup makes the outlines wobble, on a scale set by the
        // longer radius.
        place += QK_Math::NoiseVector2D(place, wobble, 1 / std::max(fRadii.x, fRadii.y), 0);
        const int row = RoundToInt(place.y / fSpacing.y);
        // Compared with zero because the remainder of a negative odd row is -1. With rows 20
        // apart, y = 25 falls in row 1, which is shifted by half a spacing.
        if (row % 2 != 0)
            place.x += std::round(fSpacing.x / 2);

        QK_Vector2 center(std::round(place.x / fSpacing.x) * fSpacing.x, float(row) * fSpacing.y);
        // The noise is taken at the centre and not at the pixel, so all pixels of a spot agree on
        // where its centre has moved.
        center += QK_Math::NoiseVector2D(center, wobble, kCenterNoiseFrequency, 0);
        return QK_Vector2((place.x - center.x) / fRadii.x, (place.y - center.y) / fRadii.y).SquaredMag() < 1;
    }
};

}  // namespace

EffectDescription SS_Spots::Description() const {
    return {"/Dialogs/Styles/Spots/Title=Spots", kFields};
}

void SS_Spots::Process(const QK_image* img, QK_Rect, const QK_image* scratch, VexoDoc* doc, float scale) {
    const float unit = EffectPixels(1, doc, scale);
    // The settings are full lengths, while the pattern wants radii, hence the half: at 600 pixels
    // per unit, a length of 1/15 is 40 pixels and its radius 20.
    const SpotPattern pattern = {QK_Vector2(fSpotLength, fSpotWidth) * unit / 2,
                                 QK_Vector2(fLengthSpacing, fWidthSpacing) * unit};
    if (!HasPixels32(scratch) || !pattern.HasSpots())
        return;

    const QK_Vector2 right(std::cos(fAngle), std::sin(fAngle));
    const QK_Vector2 down = right.GetOrthogonal();
    for (int y = 0; y < scratch->height; ++y) {
        for (int x = 0; x < scratch->width; ++x)
            scratch->Row32(y)[x].a = pattern.Covers(right * float(x) + down * float(y)) ? 255 : 0;
    }
    // The test yields only 0 or 255; the blur adds the levels between, which the table then maps.
    QK_ImageOps::AlphaBlurQuick(scratch, kEdgeBlurSize);
    MapAlphas(scratch, kLevels);
    PaintCoverage(scratch, fColor);
    QK_ImageOps::BlitAlpha(scratch, img, 0, 0);
}
