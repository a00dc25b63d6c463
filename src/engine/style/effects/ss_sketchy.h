/*
 * Declares an effect with one plain, unkeyed radius, which works on the image through Process and
 * needs no scratch image.
 */
#pragma once

#include "engine/style/effects/described_effect.h"

/// Melts a line's thin parts and corners.
class SS_Sketchy : public DescribedEffect {
public:
    int StyleID() const override { return kStyleSketchy; }
    EffectDescription Description() const override;
    void Process(const QK_image* img, QK_Rect rect, const QK_image* scratch, VexoDoc* doc, float scale) override;

    float fRadius = 1.0f / 486;
};
