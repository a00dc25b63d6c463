#include "engine/layer/vector/shape_contours.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <ranges>
#include <unordered_map>

#include "base/util/in_reverse.h"
#include "engine/mesh/m_shape.h"

namespace {

using Edges = std::vector<ShapeEdgeRecord>;

constexpr float kMostCurvatureOfCorner = 0.001001f;

bool Meet(QK_Vector2 a, QK_Vector2 b) {
    return (a - b).SquaredMag() <= kEpsilon;
}

ShapeEdgeRecord RecordOf(int curveID, M_Curve* curve, int segment) {
    return {curveID, segment, curve, curve->ControlPoints(segment, true)};
}

bool IsWholeClosedCurve(const Edges& edges) {
    const M_Curve* curve = edges.front().curve;
    return curve->fClosed && std::ssize(edges) == curve->GetNumSegments() &&
           std::ranges::all_of(edges, [curve](const ShapeEdgeRecord& edge) { return edge.curve == curve; });
}

/// Puts the segments of open curves in rising order, so that their runs start at the curves' starts.
void OrderOpenCurves(Edges& edges) {
    for (auto edge = edges.begin(); edge != edges.end();) {
        const auto comesBefore = [&](const ShapeEdgeRecord& other) {
            return other.curve == edge->curve && other.segment == edge->segment - 1;
        };
        const auto before = edge->curve->fClosed ? edges.end() : std::find_if(edge + 1, edges.end(), comesBefore);
        if (before == edges.end())
            ++edge;
        else
            std::rotate(edge, edge + 1, before + 1);
    }
}

/// The edges not yet chained, in their order in the list, and where their ends lie exactly.
class Unchained {
public:
    explicit Unchained(const Edges& edges) : fEdges(edges), fUsed(edges.size(), false) {
        for (size_t index = 0; index < edges.size(); ++index) {
            for (const bool back : {false, true})
                fAt[KeyOf(End(index, back))].push_back({index, back});
        }
    }

    void Take(size_t index) { fUsed[index] = true; }

    /// The first edge in the list with an end at `place`, or failing that, with an end that meets it; SIZE_MAX when
    /// none. An end exactly at the place comes first: points along a fine outline lie nearer one another than ends
    /// meet within, and the nearest neighbour but one would otherwise be taken for the next.
    std::pair<size_t, bool> Next(QK_Vector2 place) {
        std::pair<size_t, bool> found{SIZE_MAX, false};
        if (const auto at = fAt.find(KeyOf(place)); at != fAt.end()) {
            for (const auto& [index, back] : at->second) {
                if (!fUsed[index] && index < found.first && End(index, back) == place)
                    found = {index, back};
            }
        }
        if (found.first != SIZE_MAX)
            return found;
        for (; fFirstFree < fEdges.size() && fUsed[fFirstFree]; ++fFirstFree) {
        }
        for (size_t index = fFirstFree; index < fEdges.size(); ++index) {
            if (!fUsed[index] && (Meet(End(index, false), place) || Meet(End(index, true), place)))
                return {index, !Meet(End(index, false), place)};
        }
        return found;
    }

    /// The first edge in the list not yet chained.
    size_t First() {
        for (; fFirstFree < fEdges.size() && fUsed[fFirstFree]; ++fFirstFree) {
        }
        return fFirstFree;
    }

private:
    QK_Vector2 End(size_t index, bool back) const {
        return back ? fEdges[index].points.back() : fEdges[index].points.front();
    }

    /// Zero has one key whatever its sign, as the two compare equal.
    static std::pair<uint32_t, uint32_t> KeyOf(QK_Vector2 place) {
        return {std::bit_cast<uint32_t>(place.x + 0.0f), std::bit_cast<uint32_t>(place.y + 0.0f)};
    }
    struct KeyHash {
        size_t operator()(const std::pair<uint32_t, uint32_t>& key) const {
            return size_t((uint64_t(key.first) << 32 | key.second) * 0x9E3779B97F4A7C15u);
        }
    };

    const Edges& fEdges;
    std::vector<bool> fUsed;
    size_t fFirstFree = 0;
    std::unordered_map<std::pair<uint32_t, uint32_t>, std::vector<std::pair<size_t, bool>>, KeyHash> fAt;
};

/// Orders the edges into runs, each edge followed by the first later one that starts or ends where it ends, turned
/// round as need be; an edge that none follows is followed by the first one left, which starts a new contour.
void Chain(Edges& edges) {
    Unchained unchained(edges);
    Edges chained;
    chained.reserve(edges.size());
    for (size_t next = unchained.First(); next < edges.size();) {
        unchained.Take(next);
        ShapeEdgeRecord& edge = chained.emplace_back(std::move(edges[next]));
        edge.startsContour = chained.size() == 1 || !Meet(edge.points.front(), chained.end()[-2].points.back());
        const auto [following, atBack] = unchained.Next(edge.points.back());
        if (following == SIZE_MAX) {
            next = unchained.First();
            continue;
        }
        if (atBack) {
            std::ranges::reverse(edges[following].points);
            edges[following].reversed = !edges[following].reversed;
        }
        next = following;
    }
    edges = std::move(chained);
}

}  // namespace

bool ShapeEdgeRecord::IsStraight() const {
    return std::abs(curve->GetCurvature(segment)->value) < kMostCurvatureOfCorner &&
           std::abs(curve->GetCurvature(segment + 1)->value) < kMostCurvatureOfCorner;
}

Edges CreateShapeEdgeList(const M_Shape& shape, EdgeListOptions options) {
    Edges edges;
    for (const ShapeEdge& edge : InReverse(shape.Edges())) {
        M_Curve* curve = shape.CurveOf(edge);
        if (curve && curve->CurveLength() >= kEpsilon && (curve->fClosed || !options.fClosedCurvesOnly) &&
            !(options.fSkipDeadEnds && curve->IsSegmentDeadEnd(edge.segment)))
            edges.push_back(RecordOf(edge.curveID, curve, edge.segment));
    }
    if (!options.fChain || edges.empty())
        return edges;

    if (shape.fHasFill && IsWholeClosedCurve(edges)) {
        for (int segment = 0; ShapeEdgeRecord & edge : edges)
            edge = RecordOf(edge.curveID, edge.curve, segment++);
        edges.front().startsContour = true;
        return edges;
    }
    if (!shape.fHasFill && !options.fClosedCurvesOnly)
        OrderOpenCurves(edges);
    Chain(edges);
    return edges;
}

bool AreContoursClosed(const Edges& edges) {
    for (auto first = edges.begin(); first != edges.end();) {
        const auto next = std::ranges::find_if(first + 1, edges.end(), &ShapeEdgeRecord::startsContour);
        if ((next[-1].points.back() - first->points.front()).Mag() > kEpsilon)
            return false;
        first = next;
    }
    return true;
}
