#pragma once

#include "base/math/numeric.h"
#include "engine/style/effects/described_effect.h"

/// Smears a line in one direction, as a broad nib would.
class SS_AngledPen : public DescribedEffect {
public:
    int StyleID() const override { return kStyleAngledPen; }
    EffectDescription Description() const override;
    void Process(const QK_image* img, QK_Rect rect, const QK_image* scratch, VexoDoc* doc, float scale) override;

    float fRadius = 1.0f / 60;
    float fAngle = kPiF / 4;
};
