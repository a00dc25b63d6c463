#pragma once

#include "engine/anim/anim_color.h"
#include "engine/anim/anim_val.h"
#include "engine/style/effects/described_effect.h"

/// A glow along the inside of the shape's edge.
class SS_Halo : public DescribedEffect {
public:
    SS_Halo() = default;
    SS_Halo(float insetRadius, float blurRadius, rgb_color color, bool haloOnly)
        : fInsetRadius(insetRadius), fBlurRadius(blurRadius), fColor(color), fHaloOnly(haloOnly) {}

    int StyleID() const override { return kStyleHalo; }
    EffectDescription Description() const override;
    void Process2(XGraphics* g, const QK_image* img, QK_Rect rect, QK_BBox bbox, const QK_image* scratch, VexoDoc* doc,
                  MeshLayer* layer, float scale, M_Shape* shape, bool render) override;

    AnimVal fInsetRadius{1.0f / 60};  ///< How far in it reaches.
    AnimVal fBlurRadius{4.0f / 486};
    AnimColor fColor{rgb_color{255, 255, 0, 255}};
    bool fHaloOnly = false;  ///< The shape's core is left out.
};
