#pragma once

#include "base/math/qk_point.h"
#include "engine/layer/base/layer_image.h"

/// The shape of a layer's picture, on its way to becoming an outline, a shadow or shading. Sizes are in pixels.
class Silhouette {
public:
    /// A copy of the part `area` of `source`, shifted inside that area.
    Silhouette(const LayerImage& source, const QK_Rect& area, QK_Point shift = {});

    /// Of the area's size; not valid when memory was short.
    const QK_image* Pixels() const { return &fView; }

    /// A negative amount shrinks the shape.
    void Spread(float amount);
    /// With `sharpen`, the blur only rounds the shape off.
    void Blur(float radius, bool sharpen);
    void Roughen(float amplitude, float scale);

private:
    LayerImage fImage;
    QK_Rect fArea;
    QK_image fView;
};

/// Gives every pixel the colour, premultiplied by the pixel's alpha, and then scales that alpha by the colour's.
void PaintSilhouette(const QK_image* image, rgb_color color);
void BlurSilhouette(const QK_image* image, float radius, bool sharpen);
