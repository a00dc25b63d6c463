#pragma once

#include "engine/style/effects/texture_effect.h"

/// The older texture: a picture that is tiled over the shape or, in any other fill mode, stretched over its box.
class SS_Texture : public TextureEffect {
public:
    int StyleID() const override { return kStyleTexture; }
    EffectDescription Description() const override;
    void Process(const QK_image* img, QK_Rect rect, const QK_image* scratch, VexoDoc* doc, float scale) override;
    void Process2(XGraphics* g, const QK_image* img, QK_Rect rect, QK_BBox bbox, const QK_image* scratch, VexoDoc* doc,
                  MeshLayer* layer, float scale, M_Shape* shape, bool render) override;
};
