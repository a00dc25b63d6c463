#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "base/math/numeric.h"
#include "base/math/qk_bbox.h"
#include "engine/layer/mesh3d/mesh3d_options.h"
#include "engine/layer/vector/shape_contours.h"
#include "engine/layer/vector/solid/curve_sampling.h"
#include "engine/layer/vector/solid/quad_face.h"
#include "engine/layer/vector/solid/shape_surface.h"
#include "engine/layer/vector/solid/side_crossings.h"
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

/// Twice the area that the contour's samples enclose, positive when they run anticlockwise.
double SignedArea(const Contour& contour) {
    double area = 0;
    QK_Vector2 previous = contour.fSamples.back().fPosition;
    for (const CurveSample& sample : contour.fSamples) {
        area += double(previous.x) * sample.fPosition.y - double(previous.y) * sample.fPosition.x;
        previous = sample.fPosition;
    }
    return area;
}

/// Whether a ray from `point` along x crosses the outline of the contour's samples an odd number of times.
bool Encloses(const Contour& contour, QK_Vector2 point) {
    bool inside = false;
    QK_Vector2 previous = contour.fSamples.back().fPosition;
    for (const CurveSample& sample : contour.fSamples) {
        const QK_Vector2 a = previous, b = sample.fPosition;
        previous = b;
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < a.x + (double(b.x) - a.x) * (double(point.y) - a.y) / (double(b.y) - a.y))
            inside = !inside;
    }
    return inside;
}

/// Which contours of a filled shape have the solid to their left, where their walls' normals point, the tangent turned
/// a quarter anticlockwise. The filled side of a contour's samples is to its left when they run anticlockwise, and
/// under the odd winding rule each contour inside another reverses that: the outline of a disc drawn anticlockwise,
/// or a hole that runs the same way as a clockwise rim, has the solid to its left, and its wall, left as it runs, faced
/// into the solid and was lit as if from behind. A contour that crosses another or itself is taken at its first
/// sample, and by the sign of its whole area.
std::vector<bool> SolidToTheLeft(const std::vector<Contour>& contours) {
    std::vector<QK_BBox> boxes(contours.size());
    for (size_t k = 0; k < contours.size(); ++k) {
        for (const CurveSample& sample : contours[k].fSamples)
            boxes[k].AccumulatePoint(sample.fPosition);
    }
    std::vector<bool> turned(contours.size(), false);
    for (size_t k = 0; k < contours.size(); ++k) {
        const QK_Vector2 start = contours[k].fSamples.front().fPosition;
        bool inner = false;
        for (size_t other = 0; other < contours.size(); ++other) {
            if (other != k && boxes[other].Contains(start) && Encloses(contours[other], start))
                inner = !inner;
        }
        turned[k] = (SignedArea(contours[k]) > 0) != inner;
    }
    return turned;
}

/// Finds the vertex of a shape nearest to the end of its list within kEpsilon of a place, so that the caps of a shape
/// of many points cost no more than its walls. A place is looked for in its cell, and in a neighbour only when it lies
/// that near to their border.
class VertexGrid {
public:
    void Add(const QK_Vector3& point, int index) { fCells[CellOf(point, 0)].push_back(index); }

    /// -1 when none is that near. Of several, the nearest, and of those at one distance the latest: where an outline
    /// crosses itself at one of its points, the walls have vertices there and where the other side passes, within
    /// a float step or two, and each corner of the caps is the one at its own place.
    int Find(const M_Mesh3D& model, const QK_Vector3& point) const {
        const Cell low = CellOf(point, -kEpsilon);
        const Cell high = CellOf(point, kEpsilon);
        int found = -1;
        float nearest = kEpsilon * kEpsilon;
        for (int x = low[0]; x <= high[0]; ++x) {
            for (int y = low[1]; y <= high[1]; ++y) {
                for (int z = low[2]; z <= high[2]; ++z) {
                    const auto cell = fCells.find({x, y, z});
                    if (cell == fCells.end())
                        continue;
                    for (const int index : cell->second) {
                        const float squared = (model.Point(index) - point).SquaredMag();
                        if (squared < nearest || (squared == nearest && index > found && found >= 0)) {
                            nearest = squared;
                            found = index;
                        }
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
        : fModel(model),
          fShape(shape),
          fMaterial(material),
          fFirstVertex(model.CountPoints()),
          fFirstFace(model.CountFaces()) {}

    /// The texture runs once along all contours together. A filled shape's caps are cut first, as their cells' borders
    /// split the walls where they cross them, and so do the places where the outline crosses itself: the walls then
    /// share every vertex of the caps' rim and close them.
    void AddWalls(const std::vector<Contour>& contours, bool filled) {
        if (filled) {
            CutCaps(contours);
            fSideCrossings = FindSideCrossings(fOutlines);
            fTriangles = fCells.empty() ? Tessellator().Triangulate(fOutlines) : Tessellator().TriangulateCells(fCells);
            fCrossingVertices.assign(fSideCrossings.size() / 2, -1);
            TakeCrossingsToTheCuttersPoints();
            FindCrossingsOnBorders();
        }
        size_t total = 0;
        for (const Contour& contour : contours)
            total += contour.fSamples.size();
        const std::vector<bool> turned = filled ? SolidToTheLeft(contours) : std::vector<bool>(contours.size());
        size_t done = 0;
        for (size_t k = 0; k < contours.size(); ++k) {
            AddWall(contours[k], done, float(done) / float(total), 1 / float(total), turned[k]);
            done += contours[k].fSamples.size();
        }
    }

    void AddCaps() {
        for (int index = fFirstVertex; index < fModel.CountPoints(); ++index)
            fCapVertices.Add(fModel.Point(index), index);
        const std::vector<float> spreads = CrossingSpreads();
        for (size_t crossing = 0; crossing < fCrossingVertices.size(); ++crossing) {
            if (const int front = fCrossingVertices[crossing]; front >= 0) {
                fCrossingsByX.push_back({fModel.Point(front).x, front, spreads[crossing]});
                fWidestSpread = std::max(fWidestSpread, spreads[crossing]);
            }
        }
        std::sort(fCrossingsByX.begin(), fCrossingsByX.end(), [](const auto& one, const auto& other) {
            return std::tie(one.fX, one.fFront) < std::tie(other.fX, other.fFront);
        });
        const int firstFace = fModel.CountFaces();
        for (Tessellator::Triangle triangle : fTriangles) {
            // Every face runs anticlockwise seen from outside the solid, as the walls do, so that each edge is used
            // once each way: the cutter's triangles do so seen from the front, and the back cap takes them the other
            // way round. Back faces are then told by their winding, and silhouettes found along the back's rim too.
            AddCapTriangle(triangle, SolidDepth(fShape), kFrontNormal);
            std::swap(triangle[0], triangle[2]);
            AddCapTriangle(triangle, -SolidDepth(fShape), kBackNormal);
        }
        const CapEdges capEdges = FrontCapEdges(firstFace);
        TurnWallsTheCapsFaceAway(firstFace, capEdges);
        TextureCaps(firstFace);
        SplitWallsAtTheRimsLoosePoints(firstFace, capEdges);
    }

private:
    static uint64_t EdgeKey(int from, int to) { return (uint64_t(uint32_t(from)) << 32) | uint32_t(to); }

    /// How often the front cap uses each edge, the way it runs.
    using CapEdges = std::unordered_map<uint64_t, int>;

    static int CountOf(const CapEdges& edges, uint64_t key) {
        const auto found = edges.find(key);
        return found == edges.end() ? 0 : found->second;
    }

    static constexpr int kSample = -1;
    static constexpr int kAtBorder = -2;
    /// Of the largest coordinate: the reach in which the caps' corner is taken to where the outline crosses itself.
    static constexpr float kCrossingSteps = 4 * std::numeric_limits<float>::epsilon();

    static uint64_t PlaceKey(QK_Vector2 place) {
        return (uint64_t(std::bit_cast<uint32_t>(place.x)) << 32) | std::bit_cast<uint32_t>(place.y);
    }

    /// A place where a wall is split: a border of the caps' cells, or another side that crosses it.
    struct WallCrossing {
        float fShare;  ///< Of the way along the side.
        QK_Vector2 fPosition;
        int fCrossing = -1;  ///< Of the outline's crossings, or -1 at a border.
    };

    /// A wall takes its side from its whole contour, by its area and nesting; where the outline crosses itself or
    /// another contour, that is wrong for some of its lobes: one lobe of a figure eight, and where two contours of a
    /// shape overlap, the walls around the hole that the fill leaves there. The front cap, anticlockwise seen from
    /// the front, has the solid to the left of each of its edges, and a wall that runs the same way along one has the
    /// solid on its outer side: it is turned round, with its normals. A wall with no edge of the caps along it keeps
    /// its contour's way.
    void TurnWallsTheCapsFaceAway(int firstCapFace, const CapEdges& capEdges) {
        for (int index = fFirstFace; index < firstCapFace; ++index)
            TurnIfTheCapRunsAlong(*fModel.Face(index), capEdges);
    }

    CapEdges FrontCapEdges(int firstCapFace) const {
        CapEdges capEdges;
        for (int index = firstCapFace; index < fModel.CountFaces(); ++index) {
            const M_Face3D& face = *fModel.Face(index);
            if (face.groupTag == kExtrudedSideGroup || face.Normal(0) != kFrontNormal)
                continue;
            for (int corner = 0; corner < face.numP; ++corner)
                ++capEdges[EdgeKey(face.Vertex(corner), face.Vertex((corner + 1) % face.numP))];
        }
        return capEdges;
    }

    /// Where a crossing shared by four walls lies a float step from another corner of the cutter, both corners take
    /// its vertex, and the cutter's triangle between them has two corners at one vertex: it covers nothing and runs
    /// both ways along its side. A wall is therefore turned only where the cap runs along it more often its own way
    /// than the other.
    void TurnIfTheCapRunsAlong(M_Face3D& wall, const CapEdges& capEdges) {
        const auto count = [&capEdges](int from, int to) { return CountOf(capEdges, EdgeKey(from, to)); };
        // Corners 3 and 0 are on the front, and the wall runs from 3 to 0 along it.
        if (count(wall.Vertex(3), wall.Vertex(0)) <= count(wall.Vertex(0), wall.Vertex(3)))
            return;
        const int first = fModel.AddNormal(-fModel.Normal(wall.Normal(3)));
        const int second = fModel.AddNormal(-fModel.Normal(wall.Normal(0)));
        M_Face3D turned = QuadFace(
            {wall.Vertex(3), wall.Vertex(2), wall.Vertex(1), wall.Vertex(0)}, {first, first, second, second},
            {wall.TexturePoint(3), wall.TexturePoint(2), wall.TexturePoint(1), wall.TexturePoint(0)}, wall.matID);
        turned.groupTag = wall.groupTag;
        wall = turned;
    }

    /// Far from the origin the outline can run back along itself, or along another pass, by a float step or two, as a
    /// side sampled in steps finer than a float does: the cutter then takes a point of one pass as a corner on the
    /// other pass's side, which the walls go past, and those edges of the rim were left open. Where a wall's front
    /// edge is left without its match, and points of the rim that are left so too lie on it, it is split at them,
    /// each piece facing away from the cap as any wall does. Shapes whose rim is closed are left as they are.
    void SplitWallsAtTheRimsLoosePoints(int firstCapFace, const CapEdges& capEdges) {
        const RimUses uses(fModel, fFirstFace, firstCapFace, capEdges);
        const std::vector<int> points = uses.LoosePointsByX(fModel);
        if (points.empty())
            return;
        for (int index = fFirstFace; index < firstCapFace; ++index) {
            const M_Face3D& wall = *fModel.Face(index);
            const int from = wall.Vertex(3), to = wall.Vertex(0);
            if (!uses.Loose(from, to))
                continue;
            const std::vector<std::pair<double, int>> on = PointsOnTheFront(wall, points);
            if (on.empty())
                continue;
            // Only where the rim has edges between each point and the next. Such an edge may be used as often each
            // way, where the cap lies on both sides of two passes that run along one another.
            bool joined = uses.Used(from, on.front().second) && uses.Used(on.back().second, to);
            for (size_t k = 0; joined && k + 1 < on.size(); ++k)
                joined = uses.Used(on[k].second, on[k + 1].second);
            std::vector<int> backs;
            for (const auto& [share, point] : on) {
                backs.push_back(fCapVertices.Find(fModel, QK_Vector3(fModel.Point(point).XY(), -SolidDepth(fShape))));
                joined = joined && backs.back() >= 0;
            }
            if (joined)
                SplitWall(index, on, backs, capEdges);
        }
    }

    /// How often each edge along the front is used, the way it runs, by this shape's walls and front cap. Every filled
    /// shape counts them, closed or not: the cap's edges are those counted to turn the walls, and only the walls' are
    /// counted here.
    class RimUses {
    public:
        RimUses(const M_Mesh3D& model, int firstFace, int firstCapFace, const CapEdges& capEdges)
            : fCapEdges(capEdges) {
            fWallEdges.reserve(size_t(firstCapFace - firstFace));
            for (int index = firstFace; index < firstCapFace; ++index)
                ++fWallEdges[EdgeKey(model.Face(index)->Vertex(3), model.Face(index)->Vertex(0))];
        }

        /// Whether the edge between two vertices is used more often one way than the other.
        bool Loose(int one, int other) const { return Count(EdgeKey(one, other)) != Count(EdgeKey(other, one)); }

        /// Whether an edge joins the two either way.
        bool Used(int one, int other) const { return Count(EdgeKey(one, other)) + Count(EdgeKey(other, one)) > 0; }

        /// The ends of loose edges, by x.
        std::vector<int> LoosePointsByX(const M_Mesh3D& model) const {
            std::vector<int> points;
            const auto add = [&](uint64_t key, bool walls) {
                const int from = int(uint32_t(key >> 32)), to = int(uint32_t(key));
                // An edge that the cap uses as often each way is loose only where a wall runs along it.
                if ((walls || CountOf(fCapEdges, key) != CountOf(fCapEdges, EdgeKey(to, from))) && Loose(from, to)) {
                    points.push_back(from);
                    points.push_back(to);
                }
            };
            for (const auto& [key, count] : fWallEdges)
                add(key, true);
            for (const auto& [key, count] : fCapEdges)
                add(key, false);
            std::sort(points.begin(), points.end(), [&model](int one, int other) {
                return std::pair(model.Point(one).x, one) < std::pair(model.Point(other).x, other);
            });
            points.erase(std::unique(points.begin(), points.end()), points.end());
            return points;
        }

    private:
        int Count(uint64_t key) const { return CountOf(fWallEdges, key) + CountOf(fCapEdges, key); }

        const CapEdges& fCapEdges;
        CapEdges fWallEdges;
    };

    /// Of `points` by x, those that lie on the wall's front edge within two float steps, between its ends, with their
    /// share of the way from corner 3 to corner 0, in that order.
    std::vector<std::pair<double, int>> PointsOnTheFront(const M_Face3D& wall, const std::vector<int>& points) const {
        std::vector<std::pair<double, int>> on;
        const int from = wall.Vertex(3), to = wall.Vertex(0);
        const QK_Vector2 a = fModel.Point(from).XY(), b = fModel.Point(to).XY();
        const QK_Vector2 way = b - a;
        const double length = std::sqrt(double(way.SquaredMag()));
        if (length == 0)
            return on;
        const float reach = 2 * std::numeric_limits<float>::epsilon() * std::max({std::abs(a.x), std::abs(a.y), 1.0f});
        const auto first = std::lower_bound(points.begin(), points.end(), std::min(a.x, b.x) - reach,
                                            [this](int one, float x) { return fModel.Point(one).x < x; });
        for (auto point = first; point != points.end() && fModel.Point(*point).x <= std::max(a.x, b.x) + reach;
             ++point) {
            const QK_Vector2 place = fModel.Point(*point).XY();
            if (*point == from || *point == to || place == a || place == b)
                continue;
            const QK_Vector2 offset = place - a;
            const double share = (double(offset.x) * way.x + double(offset.y) * way.y) / (length * length);
            const double apart = std::abs(double(way.x) * offset.y - double(way.y) * offset.x) / length;
            if (share > 0 && share < 1 && apart <= reach)
                on.push_back({share, *point});
        }
        std::sort(on.begin(), on.end());
        return on;
    }

    /// Splits the wall at the front vertices `on` it, whose back ones are `backs`: the wall becomes the first piece,
    /// and the others are added. Each piece's normals and texture run as the wall's between its ends.
    void SplitWall(int index, const std::vector<std::pair<double, int>>& on, const std::vector<int>& backs,
                   const CapEdges& capEdges) {
        const M_Face3D wall = *fModel.Face(index);
        struct Column {
            int fFront, fBack, fNormal, fFrontTexel, fBackTexel;
        };
        // From corners 3 and 2 to corners 0 and 1.
        std::vector<Column> columns = {
            {wall.Vertex(3), wall.Vertex(2), wall.Normal(3), wall.TexturePoint(3), wall.TexturePoint(2)}};
        for (size_t k = 0; k < on.size(); ++k) {
            const float share = float(on[k].first);
            const auto texel = [&](int start, int end) {
                return fModel.AddTexturePoint(fModel.TexturePoint(start) * (1 - share) +
                                              fModel.TexturePoint(end) * share);
            };
            const int frontTexel = texel(wall.TexturePoint(3), wall.TexturePoint(0));
            const int backTexel = texel(wall.TexturePoint(2), wall.TexturePoint(1));
            columns.push_back(
                {on[k].second, backs[k],
                 fModel.AddNormal(NormalBetween(fModel.Normal(wall.Normal(3)), fModel.Normal(wall.Normal(0)), share)),
                 frontTexel, backTexel});
        }
        columns.push_back({wall.Vertex(0), wall.Vertex(1), wall.Normal(0), wall.TexturePoint(0), wall.TexturePoint(1)});
        for (size_t k = 0; k + 1 < columns.size(); ++k) {
            const Column& start = columns[k];
            const Column& end = columns[k + 1];
            M_Face3D piece =
                QuadFace({end.fFront, end.fBack, start.fBack, start.fFront},
                         {end.fNormal, end.fNormal, start.fNormal, start.fNormal},
                         {end.fFrontTexel, end.fBackTexel, start.fBackTexel, start.fFrontTexel}, wall.matID);
            piece.groupTag = wall.groupTag;
            TurnIfTheCapRunsAlong(piece, capEdges);
            if (k == 0)
                *fModel.Face(index) = piece;
            else
                fModel.AddFace(piece);
        }
    }

    void CutCaps(const std::vector<Contour>& contours) {
        for (const Contour& contour : contours) {
            OutlineContours::Contour& outline = fOutlines.emplace_back();
            for (const CurveSample& sample : contour.fSamples)
                outline.push_back(sample.fPosition);
        }
        fCells = Tessellator::Cells(fOutlines, kCapPointsPerCell, &fRows, &fColumns, &fPlaces);
    }

    /// Where the inner borders of the caps' cells cross the side from `a` to `b`, in its order: the place that the
    /// cells give this side, which is the caps' vertex. `side` counts it as the cells do, by the point that it ends in.
    void AddCrossings(QK_Vector2 a, QK_Vector2 b, uint32_t side, std::vector<WallCrossing>& crossings) const {
        const size_t first = crossings.size();
        const auto cross = [&](const std::vector<float>& borders, float from, float to, bool onX) {
            if (borders.size() < 3)
                return;
            const auto low = std::upper_bound(borders.begin() + 1, borders.end() - 1, std::min(from, to));
            const auto high = std::lower_bound(borders.begin() + 1, borders.end() - 1, std::max(from, to));
            for (auto border = low; border < high; ++border) {
                QK_Vector2 lower = onX ? QK_Vector2(a.y, a.x) : a;
                QK_Vector2 upper = onX ? QK_Vector2(b.y, b.x) : b;
                if (upper.y < lower.y || (upper.y == lower.y && upper.x < lower.x))
                    std::swap(lower, upper);
                const double share = (double(*border) - lower.y) / (double(upper.y) - lower.y);
                float along = float(lower.x + (double(upper.x) - lower.x) * share);
                const Tessellator::BorderPlace key{side, onX, *border, 0};
                const auto place = std::lower_bound(fPlaces.begin(), fPlaces.end(), key, EarlierPlace);
                if (place != fPlaces.end() && !EarlierPlace(key, *place))
                    along = place->fAlong;
                crossings.push_back({float((double(*border) - from) / (double(to) - from)),
                                     onX ? QK_Vector2(*border, along) : QK_Vector2(along, *border)});
            }
        };
        cross(fRows, a.y, b.y, false);
        cross(fColumns, a.x, b.x, true);
        std::sort(crossings.begin() + first, crossings.end(),
                  [](const auto& one, const auto& other) { return one.fShare < other.fShare; });
    }

    /// Where the side from point `side` crosses another side of the outline, added in order of share to `crossings`.
    void AddSideCrossings(uint32_t side, std::vector<WallCrossing>& crossings) const {
        const auto [low, high] =
            std::equal_range(fSideCrossings.begin(), fSideCrossings.end(), side,
                             [](const auto& one, const auto& other) { return SideOf(one) < SideOf(other); });
        if (low == high)
            return;
        for (auto crossing = low; crossing != high; ++crossing) {
            if (crossing->fShare > 0 && !fOnBorder[crossing->fCrossing])
                crossings.push_back({crossing->fShare, crossing->fPosition, int(crossing->fCrossing)});
        }
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const auto& one, const auto& other) { return one.fShare < other.fShare; });
    }

    /// Where two sides cross within a float step of a point of one of them, the cutter may take that point as where
    /// they cross, and make no corner of its own there: far from the origin a step is wider than the reach in which
    /// a corner of the caps is taken to the walls' vertex, and the walls were left open around both places. Where no
    /// corner of the caps but the outline's own points lies within that reach of a crossing, the walls cross at
    /// such a point: the side from it, or the one that ends in it, starts there, and both walls share its vertex.
    void TakeCrossingsToTheCuttersPoints() {
        if (fSideCrossings.empty())
            return;
        std::vector<QK_Vector2> points;
        std::vector<uint32_t> ends;
        OutlinePoints(points, ends);
        std::vector<std::array<size_t, 2>> pairs(fCrossingVertices.size());
        std::vector<int> seen(fCrossingVertices.size(), 0);
        for (size_t k = 0; k < fSideCrossings.size(); ++k)
            pairs[fSideCrossings[k].fCrossing][size_t(seen[fSideCrossings[k].fCrossing]++)] = k;
        const auto withinAStep = [](QK_Vector2 one, QK_Vector2 other) {
            const auto near = [](float a, float b) {
                return a == b || a == std::nextafter(b, INFINITY) || a == std::nextafter(b, -INFINITY);
            };
            return near(one.x, other.x) && near(one.y, other.y);
        };
        struct Candidate {
            size_t fCrossing;
            size_t fPass;  ///< Of the side crossings: the one whose side has the point.
            uint32_t fPoint;
        };
        std::vector<Candidate> candidates;
        for (size_t crossing = 0; crossing < pairs.size(); ++crossing) {
            const SideCrossing& one = fSideCrossings[pairs[crossing][0]];
            const SideCrossing& other = fSideCrossings[pairs[crossing][1]];
            if (one.fShare == 0 || other.fShare == 0)
                continue;
            for (const size_t pass : {pairs[crossing][1], pairs[crossing][0]}) {
                const uint32_t side = fSideCrossings[pass].fSide;
                for (const uint32_t point : {side, NextPoint(ends, side)}) {
                    if ((candidates.empty() || candidates.back().fCrossing != crossing) &&
                        withinAStep(one.fPosition, points[point]))
                        candidates.push_back({crossing, pass, point});
                }
            }
        }
        if (candidates.empty())
            return;

        std::unordered_set<uint64_t> own;
        for (const QK_Vector2 point : points)
            own.insert(PlaceKey({point.x + 0.0f, point.y + 0.0f}));
        std::vector<QK_Vector2> made;  ///< The cutter's corners that are no point of the outline, by x.
        for (const Tessellator::Triangle& triangle : fTriangles) {
            for (const QK_Vector2 corner : triangle) {
                if (!own.contains(PlaceKey({corner.x + 0.0f, corner.y + 0.0f})))
                    made.push_back(corner);
            }
        }
        std::sort(made.begin(), made.end(), [](QK_Vector2 one, QK_Vector2 other) { return one.x < other.x; });
        const std::vector<float> spreads = CrossingSpreads();
        struct Place {
            QK_Vector2 fPosition;
            size_t fCrossing;
        };
        std::vector<Place> crossings;  ///< By x.
        float widest = 1;
        for (size_t crossing = 0; crossing < pairs.size(); ++crossing) {
            crossings.push_back({fSideCrossings[pairs[crossing][0]].fPosition, crossing});
            widest = std::max(widest, spreads[crossing]);
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Place& one, const Place& other) { return one.fPosition.x < other.fPosition.x; });
        const auto reachAt = [](QK_Vector2 place) {
            return kCrossingSteps * std::max({std::abs(place.x), std::abs(place.y), 1.0f});
        };
        // Whether a corner of the caps may be taken to the crossing's vertex: it is the nearest within reach, as
        // CrossingVertex finds it.
        const auto takenTo = [&](QK_Vector2 corner, size_t crossing) {
            const float reach = reachAt(corner);
            const auto from = std::lower_bound(crossings.begin(), crossings.end(), corner.x - reach * widest,
                                               [](const Place& one, float x) { return one.fPosition.x < x; });
            float nearest = INFINITY;
            size_t found = SIZE_MAX;
            for (auto other = from; other != crossings.end() && other->fPosition.x <= corner.x + reach * widest;
                 ++other) {
                const QK_Vector2 offset = other->fPosition - corner;
                const float apart = std::max(std::abs(offset.x), std::abs(offset.y));
                if (apart <= nearest && apart <= reach * spreads[other->fCrossing]) {
                    nearest = apart;
                    found = other->fCrossing;
                }
            }
            return found == crossing;
        };
        for (const Candidate& candidate : candidates) {
            SideCrossing& pass = fSideCrossings[candidate.fPass];
            const size_t lineAt = pairs[candidate.fCrossing][0] == candidate.fPass ? pairs[candidate.fCrossing][1]
                                                                                   : pairs[candidate.fCrossing][0];
            SideCrossing& line = fSideCrossings[lineAt];
            const QK_Vector2 place = pass.fPosition;
            // A little wider than any reach from a corner there.
            const float window = 2 * reachAt(place) * widest;
            bool cornered = false;
            for (auto corner = std::lower_bound(made.begin(), made.end(), place.x - window,
                                                [](QK_Vector2 one, float x) { return one.x < x; });
                 corner != made.end() && corner->x <= place.x + window && !cornered; ++corner)
                cornered = std::abs(corner->y - place.y) <= window && takenTo(*corner, candidate.fCrossing);
            if (cornered)
                continue;
            pass.fSide = candidate.fPoint;
            pass.fShare = 0;
            pass.fPosition = line.fPosition = points[candidate.fPoint];
        }
        std::sort(fSideCrossings.begin(), fSideCrossings.end(), [](const SideCrossing& one, const SideCrossing& other) {
            return std::tie(one.fSide, one.fShare, one.fCrossing) <
                   std::tie(other.fSide, other.fShare, other.fCrossing);
        });
    }

    /// The points of the caps' outline one after another, and the count up to the end of each contour.
    void OutlinePoints(std::vector<QK_Vector2>& points, std::vector<uint32_t>& ends) const {
        for (const OutlineContours::Contour& contour : fOutlines) {
            points.insert(points.end(), contour.begin(), contour.end());
            ends.push_back(uint32_t(points.size()));
        }
    }

    /// Two sides that cross a hair beside a border of the caps' cells can cross it at one place, which the cells
    /// then take as where they cross: there the walls go straight to it, rather than to their own crossing.
    void FindCrossingsOnBorders() {
        fOnBorder.assign(fCrossingVertices.size(), false);
        if (fPlaces.empty())
            return;
        std::vector<std::array<uint32_t, 2>> sides(fCrossingVertices.size());
        std::vector<int> seen(fCrossingVertices.size(), 0);
        for (const SideCrossing& crossing : fSideCrossings)
            sides[crossing.fCrossing][size_t(seen[crossing.fCrossing]++)] = crossing.fSide;
        const auto placesOf = [this](uint32_t side) {
            const Tessellator::BorderPlace key{side, false, -std::numeric_limits<float>::infinity(), 0};
            const auto first = std::lower_bound(fPlaces.begin(), fPlaces.end(), key, EarlierPlace);
            auto end = first;
            while (end != fPlaces.end() && end->fSide == side)
                ++end;
            return std::pair(first, end);
        };
        std::vector<uint32_t> ends;
        for (const OutlineContours::Contour& contour : fOutlines)
            ends.push_back((ends.empty() ? 0 : ends.back()) + uint32_t(contour.size()));
        for (size_t crossing = 0; crossing < sides.size(); ++crossing) {
            // The places are counted by the point that a side ends in.
            const auto [one, oneEnd] = placesOf(NextPoint(ends, sides[crossing][0]));
            const auto [other, otherEnd] = placesOf(NextPoint(ends, sides[crossing][1]));
            for (auto place = one; place != oneEnd && !fOnBorder[crossing]; ++place) {
                for (auto match = other; match != otherEnd; ++match) {
                    if (place->fOnColumn == match->fOnColumn && place->fBorder == match->fBorder &&
                        place->fAlong == match->fAlong)
                        fOnBorder[crossing] = true;
                }
            }
        }
    }

    /// The point that the side from point `side` of the outline ends in; `ends` counts the points up to the end of
    /// each contour.
    static uint32_t NextPoint(const std::vector<uint32_t>& ends, uint32_t side) {
        const auto end = std::upper_bound(ends.begin(), ends.end(), side);
        const uint32_t first = end == ends.begin() ? 0 : *(end - 1);
        return end == ends.end() || side + 1 < *end ? side + 1 : first;
    }

    /// The crossing where another point of the outline lies at point `side`, which both walls share, or -1.
    int CrossingAtStart(uint32_t side) const {
        const auto low = std::lower_bound(fSideCrossings.begin(), fSideCrossings.end(), side,
                                          [](const auto& one, uint32_t other) { return one.fSide < other; });
        return low != fSideCrossings.end() && low->fSide == side && low->fShare == 0 ? int(low->fCrossing) : -1;
    }

    static uint32_t SideOf(uint32_t side) { return side; }
    static uint32_t SideOf(const SideCrossing& crossing) { return crossing.fSide; }

    static bool EarlierPlace(const Tessellator::BorderPlace& one, const Tessellator::BorderPlace& other) {
        return std::tuple(one.fSide, one.fOnColumn, one.fBorder) <
               std::tuple(other.fSide, other.fOnColumn, other.fBorder);
    }

    /// A wall's normal at `share` of the way between two of its columns: the first one's where they cancel out.
    static QK_Vector3 NormalBetween(const QK_Vector3& from, const QK_Vector3& to, float share) {
        const QK_Vector3 between = from * (1 - share) + to * share;
        const float length = between.Mag();
        return length > 0 ? between / length : from;
    }

    /// A wall `turnedRound` faces and is lit to the right of its contour's way, else to the left. `firstSample`
    /// counts the samples of the contours before.
    void AddWall(const Contour& contour, size_t firstSample, float u, float uStep, bool turnedRound) {
        const int normal = fModel.CountNormals();
        const int texel = fModel.CountTexturePoints();
        // A tip narrower than a float where a border crosses it has one place on both sides, and the two sides share
        // its vertices: their walls close one another there, as the cells leave no cap over it. Where the tip crosses
        // several borders, the places on the way back repeat those on the way in, the last first.
        std::vector<int> vertices;
        std::vector<QK_Vector2> places;
        size_t mirrored = 0;  ///< Columns past the tip that repeat one on its other side.
        bool atEnd = false;   ///< At the last sample of a closed contour.
        // At a side's sample, kSample; at a border of the caps' cells, kAtBorder; else the crossing's number.
        const auto addColumn = [&](QK_Vector2 position, const QK_Vector3& towards, float along, int crossing) {
            const size_t column = places.size();
            const auto repeats = [&](size_t back) { return column >= back && places[column - back] == position; };
            if (crossing >= 0) {
                // Both sides that cross there share the place's vertices, and so does the caps' corner at it.
                mirrored = 0;
                int& shared = fCrossingVertices[size_t(crossing)];
                if (shared < 0) {
                    shared = fModel.AddPoint(QK_Vector3(position, SolidDepth(fShape)));
                    fModel.AddPoint(QK_Vector3(position, -SolidDepth(fShape)));
                }
                vertices.push_back(shared);
                places.push_back(position);
                fModel.AddNormal(turnedRound ? -towards : towards);
                AddTextureColumn(along);
                return;
            }
            if (crossing == kSample && !places.empty() &&
                (places.back() == position || (atEnd && places[0] == position))) {
                // A point repeated along the outline, or the last that lies on the first, adds no wall: the two
                // columns share their vertices, as the caps have one corner there.
                mirrored = 0;
                vertices.push_back(places.back() == position ? vertices.back() : vertices[0]);
                places.push_back(position);
                fModel.AddNormal(turnedRound ? -towards : towards);
                AddTextureColumn(along);
                return;
            }
            if (fCells.empty()) {
                mirrored = 0;
            } else if (mirrored > 0 && repeats(2 * mirrored + 2)) {
                ++mirrored;
            } else {
                mirrored = repeats(2) ? 1 : 0;
            }
            if (mirrored > 0) {
                vertices.push_back(vertices[column - 2 * mirrored]);
            } else if (const auto shared = fBorderVertices.find(PlaceKey(position));
                       crossing == kAtBorder && shared != fBorderVertices.end()) {
                // Two sides that cross just beside a border can cross it at one place, which the caps' cut takes
                // as one corner.
                vertices.push_back(shared->second);
            } else {
                vertices.push_back(fModel.AddPoint(QK_Vector3(position, SolidDepth(fShape))));
                fModel.AddPoint(QK_Vector3(position, -SolidDepth(fShape)));
                if (crossing == kAtBorder)
                    fBorderVertices.emplace(PlaceKey(position), vertices.back());
            }
            places.push_back(position);
            fModel.AddNormal(turnedRound ? -towards : towards);
            AddTextureColumn(along);
        };
        const int samples = int(contour.fSamples.size());
        std::vector<WallCrossing> crossings;
        for (int k = 0; k < samples; ++k) {
            const CurveSample& sample = contour.fSamples[k];
            const int atStart = fSideCrossings.empty() ? -1 : CrossingAtStart(uint32_t(firstSample + size_t(k)));
            // Where three or more passes go through one point, each pair meets there, and a pass may take another
            // pair's meeting than the passes before it: all of them share the place's vertex. Plus zero, as -0 and 0
            // are one place.
            const uint64_t place = PlaceKey({sample.fPosition.x + 0.0f, sample.fPosition.y + 0.0f});
            if (const auto known = fMeetingVertices.find(place); atStart >= 0 && known != fMeetingVertices.end()) {
                if (int& shared = fCrossingVertices[size_t(atStart)]; shared < 0)
                    shared = known->second;
            }
            atEnd = contour.fClosed && k + 1 == samples;
            addColumn(sample.fPosition, sample.fNormal, u, atStart >= 0 ? atStart : kSample);
            atEnd = false;
            if (atStart >= 0)
                fMeetingVertices.emplace(place, fCrossingVertices[size_t(atStart)]);
            if ((!fCells.empty() || !fSideCrossings.empty()) && (contour.fClosed || k + 1 < samples)) {
                const CurveSample& next = contour.fSamples[(k + 1) % samples];
                crossings.clear();
                if (!fCells.empty())
                    AddCrossings(sample.fPosition, next.fPosition,
                                 uint32_t(firstSample + size_t(k + 1) % size_t(samples)), crossings);
                AddSideCrossings(uint32_t(firstSample + size_t(k)), crossings);
                for (const WallCrossing& crossing : crossings) {
                    const float share = crossing.fShare;
                    addColumn(crossing.fPosition, NormalBetween(sample.fNormal, next.fNormal, share), u + share * uStep,
                              crossing.fCrossing >= 0 ? crossing.fCrossing : kAtBorder);
                }
            }
            u += uStep;
        }
        if (contour.fClosed)
            AddTextureColumn(1);

        const int count = fModel.CountNormals() - normal;
        for (int k = 0; k < (contour.fClosed ? count : count - 1); ++k) {
            const int next = (k + 1) % count;
            if (vertices[k] == vertices[next])
                continue;
            const int column = texel + 2 * k;
            M_Face3D face = turnedRound ? QuadFace({vertices[k], vertices[k] + 1, vertices[next] + 1, vertices[next]},
                                                   {normal + k, normal + k, normal + next, normal + next},
                                                   {column, column + 1, column + 3, column + 2}, fMaterial)
                                        : QuadFace({vertices[next], vertices[next] + 1, vertices[k] + 1, vertices[k]},
                                                   {normal + next, normal + next, normal + k, normal + k},
                                                   {column + 2, column + 3, column + 1, column}, fMaterial);
            face.groupTag = kExtrudedSideGroup;
            fModel.AddFace(face);
        }
    }

    void AddTextureColumn(float u) {
        fModel.AddTexturePoint({u, 0});
        fModel.AddTexturePoint({u, 1});
    }

    /// Only this shape's vertices are shared: those of a neighbour have none of its texture points. Where cells'
    /// borders cross a narrow tip, the places on its two sides can lie nearer than the match, and each has its own
    /// vertex.
    int CapVertex(const QK_Vector3& point) {
        if (const int known = fCapVertices.Find(fModel, point); known >= 0)
            return known;
        if (const int crossing = CrossingVertex(point); crossing >= 0)
            return crossing;
        const int added = fModel.AddPoint(point);
        fCapVertices.Add(point, added);
        return added;
    }

    /// The walls' vertex where the outline crosses itself at `point`, or -1. The cutter reckons that place on its own,
    /// and from the part of a side in a cell, and far from the origin, where a float step is wider than the match,
    /// its place may lie a few steps from the walls' one.
    int CrossingVertex(const QK_Vector3& point) const {
        const float reach = kCrossingSteps * std::max({std::abs(point.x), std::abs(point.y), 1.0f});
        const float widest = reach * fWidestSpread;
        int found = -1;
        float nearest = widest;
        const auto first = std::lower_bound(fCrossingsByX.begin(), fCrossingsByX.end(), point.x - widest,
                                            [](const auto& one, float x) { return one.fX < x; });
        for (auto crossing = first; crossing != fCrossingsByX.end() && crossing->fX <= point.x + widest; ++crossing) {
            const int vertex = point.z < 0 ? crossing->fFront + 1 : crossing->fFront;
            const QK_Vector3 offset = fModel.Point(vertex) - point;
            const float apart = std::max({std::abs(offset.x), std::abs(offset.y), std::abs(offset.z)});
            if (apart <= nearest && apart <= reach * crossing->fSpread) {
                nearest = apart;
                found = vertex;
            }
        }
        return found;
    }

    /// How much farther than a few float steps the cutter's place of each crossing may lie from the walls' one: it
    /// finds the crossing from the parts of the two sides in a cell, whose ends on the borders are rounded, and where
    /// the sides cross at a narrow angle, that moves the crossing along them as many times as one over its sine.
    std::vector<float> CrossingSpreads() const {
        constexpr float kMostSpread = 64;
        std::vector<float> spreads(fCrossingVertices.size(), 1);
        if (fCells.empty())
            return spreads;
        std::vector<QK_Vector2> points;
        std::vector<uint32_t> ends;
        OutlinePoints(points, ends);
        std::vector<QK_Vector2> first(fCrossingVertices.size());
        std::vector<bool> seen(fCrossingVertices.size(), false);
        for (const SideCrossing& crossing : fSideCrossings) {
            const QK_Vector2 way = points[NextPoint(ends, crossing.fSide)] - points[crossing.fSide];
            if (!seen[crossing.fCrossing]) {
                seen[crossing.fCrossing] = true;
                first[crossing.fCrossing] = way;
                continue;
            }
            const QK_Vector2 other = first[crossing.fCrossing];
            const double lengths = std::sqrt(double(way.SquaredMag()) * double(other.SquaredMag()));
            if (lengths > 0) {
                const double sine = std::abs(double(way.x) * other.y - double(way.y) * other.x) / lengths;
                spreads[crossing.fCrossing] = float(1 / std::max(sine, 1.0 / kMostSpread));
            }
        }
        return spreads;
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
    const int fFirstFace;                                       ///< The first of its walls.
    VertexGrid fCapVertices;                                    ///< Of this shape.
    std::vector<OutlineContours::Contour> fOutlines;            ///< Of the caps.
    std::vector<std::vector<OutlineContours::Contour>> fCells;  ///< None when the caps are cut whole.
    std::vector<float> fRows, fColumns;                         ///< The borders of the cells.
    std::vector<Tessellator::BorderPlace> fPlaces;              ///< Where the outline crosses them.
    std::vector<SideCrossing> fSideCrossings;                   ///< Where the outline crosses itself.
    std::vector<int> fCrossingVertices;                         ///< The front one at each of those, or -1.
    struct CrossingByX {
        float fX;
        int fFront;
        float fSpread;  ///< Of the reach in which the caps' corner is taken to it.
    };
    std::vector<CrossingByX> fCrossingsByX;  ///< Those vertices by their place on x.
    float fWidestSpread = 1;
    std::unordered_map<uint64_t, int> fBorderVertices;   ///< The front one at each place on a border.
    std::unordered_map<uint64_t, int> fMeetingVertices;  ///< The front one where points of the outline meet.
    std::vector<bool> fOnBorder;                         ///< Of each crossing: the cells put it on a border.
    std::vector<Tessellator::Triangle> fTriangles;       ///< Of the front cap.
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
        slab.AddWalls(contours, shape.fHasFill);
        if (shape.fHasFill) {
            MaterialFromShape(model, shape, index, true);
            slab.AddCaps();
        }
    }
}
