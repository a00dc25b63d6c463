/*
 * Declares the drop shadow's settings; offset and blur are kept independent of resolution and
 * become pixels only while the effect is drawn.
 */
#pragma once

#include "engine/anim/anim_color.h"
#include "engine/anim/anim_val.h"
#include "engine/style/effects/described_effect.h"

/// A drop shadow behind the shape.
class SS_Shadow : public DescribedEffect {
public:
    SS_Shadow() = default;
    SS_Shadow(float angle, float offset, float blur, rgb_color color)
        : fAngle(angle), fOffset(offset), fBlur(blur), fColor(color) {}

    int StyleID() const override { return kStyleShadow; }
    EffectDescription Description() const override;
    void Process2(XGraphics* g, const QK_image* img, QK_Rect rect, QK_BBox bbox, const QK_image* scratch, VexoDoc* doc,
                  MeshLayer* layer, float scale, M_Shape* shape, bool render) override;
    // In the units of the fields, not in pixels. The defaults give 2/486 + 4/486 = 6/486, so the
    // blur counts twice and the offset once.
    float Padding() const override { return 2 * fBlur.value + fOffset.value; }

    AnimVal fAngle{2.3561945f};  ///< Toward the light, counter-clockwise from the x axis.
    AnimVal fOffset{4.0f / 486};
    AnimVal fBlur{1.0f / 486};
    AnimColor fColor{rgb_color{0, 0, 0, 96}};
    bool fThreshold = false;
};
