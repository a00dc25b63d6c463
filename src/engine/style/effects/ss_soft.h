/*
 * Declares the soft edge, whose single keyed radius serves the drawing, the padding and the
 * animation channel alike.
 */
#pragma once

#include "engine/anim/anim_val.h"
#include "engine/style/effects/described_effect.h"

/// Feathers the shape's edge.
class SS_Soft : public DescribedEffect {
public:
    SS_Soft() = default;
    explicit SS_Soft(float radius) : fRadius(radius) {}

    int StyleID() const override { return kStyleSoft; }
    EffectDescription Description() const override;
    void Process2(XGraphics* g, const QK_image* img, QK_Rect rect, QK_BBox bbox, const QK_image* scratch, VexoDoc* doc,
                  MeshLayer* layer, float scale, M_Shape* shape, bool render) override;
    // Twice the radius, in the field's own units, so the default 8/486 asks for 16/486 around the
    // shape.
    float Padding() const override { return 2 * Radius(); }
    /// The radius, whatever the index.
    AnimChannel* GetChannel(int) override { return &fRadius; }
    float Radius() const { return fRadius.value; }

    AnimVal fRadius{8.0f / 486};
    bool fThreshold = false;
};
