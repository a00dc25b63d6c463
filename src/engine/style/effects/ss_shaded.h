#pragma once

#include "engine/anim/anim_color.h"
#include "engine/anim/anim_val.h"
#include "engine/style/effects/described_effect.h"

/// Darkens a shape on the inside, along the edges that face away from a light.
class SS_Shaded : public DescribedEffect {
public:
    SS_Shaded() = default;
    SS_Shaded(float angle, float offset, float blur, rgb_color color)
        : fAngle(angle), fOffset(offset), fBlur(blur), fColor(color) {}

    int StyleID() const override { return kStyleShaded; }
    EffectDescription Description() const override;
    void Process2(XGraphics* g, const QK_image* img, QK_Rect rect, QK_BBox bbox, const QK_image* scratch, VexoDoc* doc,
                  MeshLayer* layer, float scale, M_Shape* shape, bool render) override;
    float Padding() const override { return fOffset.value; }
    bool CanDisplayOnCanvas() const override { return true; }

    AnimVal fAngle{2.3561945f};  ///< Toward the light, counter-clockwise from the x axis.
    AnimVal fOffset{1.0f / 30};
    AnimVal fBlur{8.0f / 486};
    AnimColor fColor{rgb_color{0, 0, 0, 128}};
    bool fShadowOnly = false;  ///< Renders leave the lit part out.
    bool fThreshold = false;
};
