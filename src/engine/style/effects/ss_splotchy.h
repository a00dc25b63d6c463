#pragma once

#include "engine/style/effects/described_effect.h"

/// Mottles the shape's colours with smooth noise.
class SS_Splotchy : public DescribedEffect {
public:
    int StyleID() const override { return kStyleSplotchy; }
    EffectDescription Description() const override;
    void Process(const QK_image* img, QK_Rect rect, const QK_image* scratch, VexoDoc* doc, float scale) override;

    int fMagnitude = 24;       ///< In steps of a colour channel.
    float fScale = 2.0f / 15;  ///< The size of a blotch.
    bool fMonochrome = true;   ///< Only the lightness changes.
};
