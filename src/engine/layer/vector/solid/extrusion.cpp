#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

#include "base/math/numeric.h"
#include "base/math/qk_bbox.h"
#include "engine/layer/mesh3d/mesh3d_options.h"
#include "engine/layer/vector/shape_contours.h"
#include "engine/layer/vector/solid/curve_sampling.h"
#include "engine/layer/vector/solid/quad_face.h"
#include "engine/layer/vector/solid/shape_surface.h"
#include "engine/layer/vector/solid/solid_builders.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh3d/m_mesh3d.h"
#include "gfx/gl/tessellator.h"

namespace {

constexpr CurveSampling kFineSampling = FineSampling(0.05f);
constexpr float kLargestSquaredGap = 1e-6f;
constexpr int kFrontNormal = 0;
constexpr int kBackNormal = 1;
/// Caps of outlines that cross themselves are cut in cells of about this many points (Tessellator).
constexpr size_t kCapPointsPerCell = 1000;

struct Contour {
    std::vector<CurveSample> fSamples;
    bool fClosed = false;
};

std::vector<Contour> SampleContours(const M_Shape& shape, const CurveSampling& sampling) {
    std::vector<Contour> contours;
    QK_Vector2 start;
    const std::vector<ShapeEdgeRecord> edges = CreateShapeEdgeList(shape, {.fSkipDeadEnds = shape.fHasFill});
    for (size_t i = 0; i < edges.size(); ++i) {
        const ShapeEdgeRecord& edge = edges[i];
        if (edge.startsContour || contours.empty()) {
            contours.emplace_back();
            start = edge.points.front();
        }
        Contour& contour = contours.back();
        const QK_Vector2 gap = edge.points.back() - start;
        contour.fClosed = shape.fHasFill || gap.Dot(gap) < kLargestSquaredGap;
        const bool isLast = i + 1 == edges.size() || edges[i + 1].startsContour;
        sampling.Sample(*edge.curve, edge.segment, edge.reversed, isLast && !contour.fClosed, contour.fSamples);
    }
    return contours;
}

/// Finds the vertex of a shape nearest to the end of its list within kEpsilon of a place, so that the caps of a shape
/// of many points cost no more than its walls. A place is looked for in its cell, and in a neighbour only when it lies
/// that near to their border.
class VertexGrid {
public:
    void Add(const QK_Vector3& point, int index) { fCells[CellOf(point, 0)].push_back(index); }

    /// -1 when none is that near.
    int Find(const M_Mesh3D& model, const QK_Vector3& point) const {
        const Cell low = CellOf(point, -kEpsilon);
        const Cell high = CellOf(point, kEpsilon);
        int found = -1;
        for (int x = low[0]; x <= high[0]; ++x) {
            for (int y = low[1]; y <= high[1]; ++y) {
                for (int z = low[2]; z <= high[2]; ++z) {
                    const auto cell = fCells.find({x, y, z});
                    if (cell == fCells.end())
                        continue;
                    for (const int index : cell->second) {
                        if (index > found && (model.Point(index) - point).SquaredMag() < kEpsilon * kEpsilon)
                            found = index;
                    }
                }
            }
        }
        return found;
    }

private:
    /// Places beyond the range of int share the cells at its ends, which only makes them slower to find.
    using Cell = std::array<int, 3>;
    struct CellHash {
        /// Neighbouring cells differ in few bits, which each step of the mix spreads over the whole word.
        size_t operator()(const Cell& cell) const {
            uint64_t mixed = 0;
            for (const int coordinate : cell) {
                mixed = (mixed ^ uint32_t(coordinate)) * 0x9E3779B97F4A7C15u;
                mixed ^= mixed >> 29;
            }
            return size_t(mixed);
        }
    };
    static constexpr double kCellSide = 64.0 * kEpsilon;

    static Cell CellOf(const QK_Vector3& point, float shift) {
        const auto cell = [shift](float coordinate) { return FloorToInt((double(coordinate) + shift) / kCellSide); };
        return {cell(point.x), cell(point.y), cell(point.z)};
    }

    std::unordered_map<Cell, std::vector<int>, CellHash> fCells;
};

/// Adds the walls and caps of one shape.
class Slab {
public:
    Slab(M_Mesh3D& model, const M_Shape& shape, int material)
        : fModel(model), fShape(shape), fMaterial(material), fFirstVertex(model.CountPoints()) {}

    /// The texture runs once along all contours together.
    void AddWalls(const std::vector<Contour>& contours) {
        size_t total = 0;
        for (const Contour& contour : contours)
            total += contour.fSamples.size();
        size_t done = 0;
        for (const Contour& contour : contours) {
            AddWall(contour, float(done) / float(total), 1 / float(total));
            done += contour.fSamples.size();
        }
    }

    void AddCaps(const std::vector<Contour>& contours) {
        std::vector<OutlineContours::Contour> outlines;
        float area = 0;
        for (const Contour& contour : contours) {
            OutlineContours::Contour& outline = outlines.emplace_back();
            QK_Vector2 previous = contour.fSamples.back().fPosition;
            for (const CurveSample& sample : contour.fSamples) {
                area += previous.x * sample.fPosition.y - previous.y * sample.fPosition.x;
                previous = outline.emplace_back(sample.fPosition);
            }
        }

        for (int index = fFirstVertex; index < fModel.CountPoints(); ++index)
            fCapVertices.Add(fModel.Point(index), index);
        const int firstFace = fModel.CountFaces();
        for (Tessellator::Triangle triangle : Tessellator().TriangulateInCells(outlines, kCapPointsPerCell)) {
            // Silhouettes and creases need the front to wind as the walls do.
            if (area < 0)
                std::swap(triangle[0], triangle[2]);
            AddCapTriangle(triangle, SolidDepth(fShape), kFrontNormal);
            AddCapTriangle(triangle, -SolidDepth(fShape), kBackNormal);
        }
        TextureCaps(firstFace);
    }

private:
    void AddWall(const Contour& contour, float u, float uStep) {
        const int vertex = fModel.CountPoints();
        const int normal = fModel.CountNormals();
        const int texel = fModel.CountTexturePoints();
        for (const CurveSample& sample : contour.fSamples) {
            fModel.AddPoint(QK_Vector3(sample.fPosition, SolidDepth(fShape)));
            fModel.AddPoint(QK_Vector3(sample.fPosition, -SolidDepth(fShape)));
            fModel.AddNormal(sample.fNormal);
            AddTextureColumn(u);
            u += uStep;
        }
        if (contour.fClosed)
            AddTextureColumn(1);

        const int count = int(contour.fSamples.size());
        for (int k = 0; k < (contour.fClosed ? count : count - 1); ++k) {
            const int next = (k + 1) % count;
            const int column = texel + 2 * k;
            M_Face3D face = QuadFace({vertex + 2 * k, vertex + 2 * k + 1, vertex + 2 * next + 1, vertex + 2 * next},
                                     {normal + k, normal + k, normal + next, normal + next},
                                     {column, column + 1, column + 3, column + 2}, fMaterial);
            face.groupTag = kExtrudedSideGroup;
            fModel.AddFace(face);
        }
    }

    void AddTextureColumn(float u) {
        fModel.AddTexturePoint({u, 0});
        fModel.AddTexturePoint({u, 1});
    }

    /// Only this shape's vertices are shared: those of a neighbour have none of its texture points.
    int CapVertex(const QK_Vector3& point) {
        if (const int known = fCapVertices.Find(fModel, point); known >= 0)
            return known;
        const int added = fModel.AddPoint(point);
        fCapVertices.Add(point, added);
        return added;
    }

    void AddCapTriangle(const Tessellator::Triangle& triangle, float z, int normal) {
        M_Face3D face;
        face.matID = fMaterial;
        for (const QK_Vector2& corner : triangle) {
            face.*M_Face3D::kVertices[face.numP] = CapVertex(QK_Vector3(corner, z));
            face.*M_Face3D::kNormals[face.numP] = normal;
            ++face.numP;
        }
        fModel.AddFace(face);
    }

    /// The texture covers the square around the shape.
    void TextureCaps(int firstFace) {
        QK_BBox box;
        for (int index = fFirstVertex; index < fModel.CountPoints(); ++index)
            box.AccumulatePoint(fModel.Point(index));
        const float side = std::max(box.MaxDimension2D(), float(kEpsilon));
        const int vertexToTexel = fModel.CountTexturePoints() - fFirstVertex;
        for (int index = fFirstVertex; index < fModel.CountPoints(); ++index) {
            const QK_Vector2 place = (fModel.Point(index).XY() - box.Center2D()) / side;
            fModel.AddTexturePoint(PlaceTexturePoint(fShape, {0.5f + place.x, 0.5f - place.y}));
        }
        for (int index = firstFace; index < fModel.CountFaces(); ++index) {
            M_Face3D& face = *fModel.Face(index);
            for (int corner = 0; corner < face.numP; ++corner)
                face.*M_Face3D::kTexturePoints[corner] = face.Vertex(corner) + vertexToTexel;
        }
    }

    M_Mesh3D& fModel;
    const M_Shape& fShape;
    const int fMaterial;
    const int fFirstVertex;
    VertexGrid fCapVertices;  ///< Of this shape.
};

}  // namespace

void Update3DExtrude(M_Mesh& art, M_Mesh3D& model, bool render) {
    model.AddNormal({0, 0, 1});
    model.AddNormal({0, 0, -1});
    for (int index = art.GetNumShapes() - 1; index >= 0; --index) {
        const M_Shape& shape = *art.GetShape(index);
        const std::vector<Contour> contours = SampleContours(shape, render ? kFineSampling : kCoarseSampling);
        if (contours.empty())
            continue;
        Slab slab(model, shape, MaterialFromShape(model, shape, index, false));
        slab.AddWalls(contours);
        if (shape.fHasFill) {
            MaterialFromShape(model, shape, index, true);
            slab.AddCaps(contours);
        }
    }
}
