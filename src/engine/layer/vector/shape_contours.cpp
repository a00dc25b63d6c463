#include "engine/layer/vector/shape_contours.h"

#include <algorithm>
#include <ranges>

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

void Chain(Edges& edges) {
    for (auto edge = edges.begin(); edge != edges.end(); ++edge) {
        edge->startsContour = edge == edges.begin() || !Meet(edge->points.front(), edge[-1].points.back());
        const QK_Vector2 end = edge->points.back();
        const auto next = std::find_if(edge + 1, edges.end(), [end](const ShapeEdgeRecord& other) {
            return Meet(other.points.front(), end) || Meet(other.points.back(), end);
        });
        if (next == edges.end())
            continue;
        if (!Meet(next->points.front(), end)) {
            std::ranges::reverse(next->points);
            next->reversed = !next->reversed;
        }
        std::rotate(edge + 1, next, next + 1);
    }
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
