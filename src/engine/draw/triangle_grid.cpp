/*
 * Cuts the unit square into cells and turns them into triangles whose corners the caller supplies
 * and whose filling it takes over. Draw walks the corners row by row and keeps two rows at a time,
 * so neighbouring triangles share a corner without asking for it again. The free functions after
 * it make vertices that carry a colour or texture coordinates, and place a vertex on the target.
 */
#include "engine/draw/triangle_grid.h"

#include <vector>

#include "gfx/image/qk_image.h"

namespace {

/// The edges of the cells along one axis.
std::vector<float> CellEdges(float step) {
    // Summed steps can end just short of 1, and a comparison with exactly 1 would then add a
    // needless cell. A step of 0.3 gives 0, 0.3, 0.6, 0.9 and 1.2.
    constexpr float kNearlyOne = 0.9999f;
    std::vector<float> edges = {0};
    while (edges.back() < kNearlyOne)
        edges.push_back(edges.back() + step);
    return edges;
}

}  // namespace

void TriangleGrid::Draw(const CornerSource& corner, const TriangleSink& fill) const {
    using Corner = std::optional<QK_polyVertex>;
    const std::vector<float> columns = CellEdges(fStep.x);
    std::vector<Corner> above;
    std::vector<Corner> below;

    QK_poly poly;
    const auto triangle = [&](const QK_polyVertex& a, const QK_polyVertex& b, const QK_polyVertex& c) {
        // The sink gets a mutable record and may convert it in place, so it is filled in anew for
        // each triangle.
        poly.type = fType;
        poly.count = 3;
        poly.vertices[0] = a;
        poly.vertices[1] = b;
        poly.vertices[2] = c;
        fill(poly);
    };

    for (float y : CellEdges(fStep.y)) {
        // On the first pass this leaves above empty, so the first row of corners yields no
        // triangles yet.
        above.swap(below);
        below.clear();
        for (float x : columns)
            below.push_back(corner({x, y}));

        for (size_t left = 0; left + 1 < above.size(); ++left) {
            const size_t right = left + 1;
            if (!above[left] || !below[right] || !above[right])
                continue;
            triangle(*above[left], *below[right], *above[right]);
            if (below[left])
                triangle(*above[left], *below[right], *below[left]);
        }
    }
}

QK_polyVertex ColoredVertex(const QK_ColorVector& color) {
    QK_polyVertex vertex;
    vertex.r = color.r;
    vertex.g = color.g;
    vertex.b = color.b;
    vertex.a = color.a;
    return vertex;
}

QK_polyVertex TexturedVertex(QK_Vector2 textureCoordinates) {
    QK_polyVertex vertex;
    vertex.u = textureCoordinates.x;
    vertex.v = textureCoordinates.y;
    return vertex;
}

void PlaceOnPixel(QK_polyVertex& vertex, QK_Point pixel, const QK_image& image) {
    // Both axes are divided by half the height. In a 200 by 100 image, pixel (0, 0) becomes (-2,
    // 1) and pixel (100, 50) becomes (0, 0).
    const float halfHeight = float(image.height) / 2;
    vertex.x = (float(pixel.x) - float(image.width) / 2) / halfHeight;
    vertex.y = (halfHeight - float(pixel.y)) / halfHeight;
}
