#pragma once

#include <functional>
#include <optional>

#include "base/math/qk_color_vector.h"
#include "base/math/qk_point.h"
#include "base/math/qk_vector2.h"
#include "gfx/raster/qk_poly.h"

struct QK_image;

/// The unit square cut into cells of two triangles each, so that a picture or a fill can be bent.
struct TriangleGrid {
    /// The corner at a place of the square; nothing drops the triangles that meet there.
    using CornerSource = std::function<std::optional<QK_polyVertex>(QK_Vector2 place)>;
    using TriangleSink = std::function<void(QK_poly& triangle)>;

    /// Asks for each corner once, and hands over the triangles row by row.
    void Draw(const CornerSource& corner, const TriangleSink& fill) const;

    /// The size of a cell, above 0. The last cells reach past the square when it does not divide 1.
    QK_Vector2 fStep;
    PolyType fType;
};

QK_polyVertex ColoredVertex(const QK_ColorVector& color);
QK_polyVertex TexturedVertex(QK_Vector2 textureCoordinates);
/// Puts the vertex on a pixel of the image that it will be drawn into.
void PlaceOnPixel(QK_polyVertex& vertex, QK_Point pixel, const QK_image& image);
