#pragma once

#include "base/math/numeric.h"
#include "engine/style/effects/described_effect.h"

/// Covers the shape with staggered rows of wobbly, oval spots.
class SS_Spots : public DescribedEffect {
public:
    int StyleID() const override { return kStyleSpots; }
    EffectDescription Description() const override;
    void Process(const QK_image* img, QK_Rect rect, const QK_image* scratch, VexoDoc* doc, float scale) override;

    float fSpotLength = 1.0f / 15;  ///< Along a row.
    float fSpotWidth = 1.0f / 60;
    float fLengthSpacing = 2.0f / 15;  ///< Between the centres of a row.
    float fWidthSpacing = 1.0f / 30;   ///< Between rows.
    float fAngle = kPiF / 4;           ///< Of the rows.
    rgb_color fColor{255, 0, 0, 255};
};
