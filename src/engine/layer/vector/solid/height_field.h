#pragma once

#include "base/math/qk_point.h"
#include "base/math/qk_vector2.h"
#include "gfx/image/qk_base_image.h"

class M_Shape;

/// A square picture of a shape that tells, for each pixel, whether it is inside and how far from the outline.
class HeightField {
public:
    /// Works in a corner of `scratch`, if that is given and large enough.
    HeightField(int size, const QK_image* scratch);

    /// Fits the shape into the picture. False when it has no extent.
    bool Draw(const M_Shape& shape);

    int Size() const { return fImage.width; }
    bool IsInside(QK_Point pixel) const { return fImage.Row32(pixel.y)[pixel.x].r != 0; }
    /// From 0 to 1.
    float Height(QK_Point pixel) const { return float(fImage.Row32(pixel.y)[pixel.x].a) / 255; }
    /// From fractions of the picture, measured from its top left, to the shape's space.
    QK_Vector2 ToShape(float across, float down) const;
    /// Where the outline crosses the way right or down between two pixels, in the shape's space.
    QK_Vector2 Crossing(QK_Point from, QK_Point to) const;

private:
    void PyramidBlur(int radius);

    QK_BaseImage fOwnPixels;
    QK_image fImage;  ///< Red is the exact mask, alpha the height.
    QK_Vector2 fCenter;
    float fZoom = 1;
};
