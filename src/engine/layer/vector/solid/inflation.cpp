/*
 * Turns each filled shape of a mesh into a closed, pillow-like solid in a 3D model. One height
 * field is redrawn for shape after shape, and a fresh Pillow reads it before the next drawing
 * replaces it. A Pillow adds its vertices in a fixed order: the front grid, the back grid, then
 * rim and fan points as the cells need them. Corners are found by arithmetic on that order, and
 * texture points follow once the last vertex exists.
 */
#include <algorithm>
#include <array>
#include <map>

#include "engine/layer/vector/solid/height_field.h"
#include "engine/layer/vector/solid/shape_surface.h"
#include "engine/layer/vector/solid/solid_builders.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh3d/m_mesh3d.h"

namespace {

struct InflationQuality {
    int fCells;  ///< Along each side of the grid.
    int fPixels;
    bool fSmoothRim;
};

// Both qualities have 8 pixels to a cell, which is how finely a rim crossing can be placed between
// two nodes.
constexpr InflationQuality kCoarse = {16, 128, false};
constexpr InflationQuality kFine = {64, 512, true};
constexpr float kHeightPerThickness = 1.5f;
constexpr float kOutsideHeight = -0.5f;
/// What each neighbour outside the shape leaves of a grid point's height.
constexpr float kRimFactor = 0.7f;

/// Lays a grid over a height field, and cuts a front and a back skin from it by marching squares.
class Pillow {
public:
    // The model may already hold other shapes, so the vertex count is taken before anything is
    // added and serves as the base for all node numbers.
    Pillow(M_Mesh3D& model, const HeightField& field, int cells)
        : fModel(model), fField(field), fCells(cells), fFirstVertex(model.CountPoints()) {}

    void Build(const M_Shape& shape, bool smoothRim) {
        const float peak = kHeightPerThickness * SolidDepth(shape);
        // The whole front grid goes in before the back one, as CornerAt expects. With 16 cells
        // there are 17 * 17 = 289 nodes, so a back vertex comes 289 after its front one.
        for (const float side : {1.0f, -1.0f}) {
            for (int node = 0; node < CountNodes(); ++node) {
                const QK_Vector2 place =
                    fField.ToShape(float(node % Stride()) / float(fCells), float(node / Stride()) / float(fCells));
                const float rim = smoothRim ? RimFactor(node) : 1;
                // Nodes outside get a vertex too, which keeps the numbering regular, but no face
                // uses it.
                const float height = IsInside(node) ? fField.Height(Pixel(node)) * peak * rim : kOutsideHeight;
                fModel.AddPoint(QK_Vector3(place, side * height));
            }
        }
        for (int row = 0; row < fCells; ++row) {
            for (int column = 0; column < fCells; ++column)
                AddCell(row * Stride() + column);
        }
        AddTexturePoints(shape);
    }

private:
    /// A corner of the skin; on the rim both sides share a vertex.
    struct Corner {
        int fFront;
        int fBack;
    };

    // Nodes are the grid's points, numbered row by row from the top left.
    int Stride() const { return fCells + 1; }
    int CountNodes() const { return Stride() * Stride(); }
    bool IsInside(int node) const { return fField.IsInside(Pixel(node)); }
    Corner CornerAt(int node) const { return {fFirstVertex + node, fFirstVertex + CountNodes() + node}; }

    QK_Point Pixel(int node) const {
        // The last grid line would fall just past the picture: 16 * 128 / 16 is 128, which is cut
        // to 127.
        const auto scaled = [this](int line) { return std::min(line * fField.Size() / fCells, fField.Size() - 1); };
        return {scaled(node % Stride()), scaled(node / Stride())};
    }

    float RimFactor(int node) const {
        const int row = node / Stride();
        const int column = node % Stride();
        float factor = 1;
        // Nodes on the border lack some neighbours, and the sums below would leave the grid or
        // wrap into another row.
        if (row == 0 || row == fCells || column == 0 || column == fCells)
            return factor;
        // An inside node beside a straight edge with three neighbours outside keeps 0.7 * 0.7 *
        // 0.7, about a third of its height.
        for (const int middle : {node - Stride(), node, node + Stride()}) {
            for (const int neighbour : {middle - 1, middle, middle + 1})
                factor *= IsInside(neighbour) ? 1 : kRimFactor;
        }
        return factor;
    }

    /// The rim between two neighbouring nodes, which the cells on both sides share.
    Corner RimBetween(int oneNode, int otherNode) {
        // Sorting gives both cells the same key, and makes Crossing walk right or down even when a
        // cell's edge is followed the other way.
        const auto [from, to] = std::minmax(oneNode, otherNode);
        const auto [known, isNew] = fRimVertices.try_emplace({from, to}, fModel.CountPoints());
        if (isNew) {
            const QK_Vector2 crossing = fField.Crossing(Pixel(from), Pixel(to));
            const QK_Vector3 start = fModel.Point(CornerAt(from).fFront);
            // Only the coordinate along the edge comes from the crossing; the other is the node's
            // own, so the vertex stays on the grid line. Zero depth is where front and back meet.
            fModel.AddPoint(to == from + 1 ? QK_Vector3(crossing.x, start.y, 0) : QK_Vector3(start.x, crossing.y, 0));
        }
        return {known->second, known->second};
    }

    void AddCell(int topLeft) {
        // Counterclockwise as seen from the front, since y points up in the shape's space. The
        // polygon inherits this order, and the faces rely on it.
        const std::array nodes = {topLeft, topLeft + Stride(), topLeft + Stride() + 1, topLeft + 1};
        std::vector<Corner> polygon;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const int next = nodes[(i + 1) % nodes.size()];
            if (IsInside(nodes[i]))
                polygon.push_back(CornerAt(nodes[i]));
            // Two opposite corners inside give six points, so they are joined by one hexagon
            // instead of being cut apart.
            if (IsInside(nodes[i]) != IsInside(next))
                polygon.push_back(RimBetween(nodes[i], next));
        }

        // The nodes are tested, not the polygon's size, because two adjacent inside corners with
        // two rim points also make four.
        if (std::ranges::all_of(nodes, [this](int node) { return IsInside(node); })) {
            AddTriangles(polygon[0], polygon[2], polygon[3]);
            AddTriangles(polygon[0], polygon[1], polygon[2]);
        } else if (polygon.size() == 3) {
            AddTriangles(polygon[0], polygon[1], polygon[2]);
        } else if (!polygon.empty()) {
            AddFan(polygon);
        }
    }

    void AddFan(const std::vector<Corner>& polygon) {
        QK_Vector3 mean;
        for (const Corner& corner : polygon)
            mean += fModel.Point(corner.fFront) / float(polygon.size());
        // The middle gets the average height: two corners at 4 and two rim points at 0 put it at
        // 2, and at -2 on the back.
        const Corner middle = {fModel.AddPoint(mean), fModel.AddPoint({mean.x, mean.y, -mean.z})};
        for (size_t i = 0; i < polygon.size(); ++i)
            AddTriangles(middle, polygon[i], polygon[(i + 1) % polygon.size()]);
    }

    /// One on each side, both facing outward.
    void AddTriangles(Corner a, Corner b, Corner c) {
        fModel.AddFaceWithTexture(a.fFront, b.fFront, c.fFront);
        // The reversed order turns the back face away from the front one.
        fModel.AddFaceWithTexture(c.fBack, b.fBack, a.fBack);
    }

    /// One for each vertex; the texture covers the grid.
    void AddTexturePoints(const M_Shape& shape) {
        const QK_Vector2 topLeft = fField.ToShape(0, 0);
        const float side = fField.ToShape(1, 0).x - topLeft.x;
        for (int index = fFirstVertex; index < fModel.CountPoints(); ++index) {
            const QK_Vector2 place = (fModel.Point(index).XY() - topLeft) / side;
            // Shape y falls from 0 to -1 going down the grid, so it is negated to run from 0 to 1.
            fModel.AddTexturePoint(PlaceTexturePoint(shape, {place.x, -place.y}));
        }
    }

    M_Mesh3D& fModel;
    const HeightField& fField;
    const int fCells;
    const int fFirstVertex;
    std::map<std::pair<int, int>, int> fRimVertices;
};

}  // namespace

void Update3DInflate(M_Mesh& art, M_Mesh3D& model, bool render, const QK_image* scratch) {
    const InflationQuality& quality = render ? kFine : kCoarse;
    HeightField field(quality.fPixels, scratch);
    for (int index = art.GetNumShapes() - 1; index >= 0; --index) {
        const M_Shape& shape = *art.GetShape(index);
        if (!shape.fHasFill || !field.Draw(shape))
            continue;
        // Set before the build, which adds its faces without naming a material.
        model.SetCurMaterial(MaterialFromShape(model, shape, index, false));
        Pillow(model, field, quality.fCells).Build(shape, quality.fSmoothRim);
    }
}
