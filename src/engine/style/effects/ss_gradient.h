#pragma once

#include "engine/anim/anim_color.h"
#include "engine/anim/anim_val.h"
#include "engine/style/effects/described_effect.h"

/// The older gradient: two colours, across the shape's window or out from its middle.
class SS_Gradient : public DescribedEffect {
public:
    int StyleID() const override { return kStyleGradient; }
    EffectDescription Description() const override;
    void Process(const QK_image* img, QK_Rect rect, const QK_image* scratch, VexoDoc* doc, float scale) override;
    int Duration() const override { return LongestChannel(); }

    AnimVal fAngle{4.712389f};  ///< From the first colour to the second.
    AnimColor fColor1{rgb_color{255, 255, 255, 255}};
    AnimColor fColor2{rgb_color{0, 0, 0, 255}};
    bool fRadial = false;
};
