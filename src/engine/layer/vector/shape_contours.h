#pragma once

#include <vector>

#include "engine/mesh/m_curve.h"

class M_Shape;

/// One edge of a shape, as part of a run around it.
struct ShapeEdgeRecord {
    /// Whether both ends are corners.
    bool IsStraight() const;

    int curveID = -1;
    int segment = -1;
    M_Curve* curve = nullptr;
    BezierControls points;  ///< In the direction of travel.
    bool startsContour = false;
    bool reversed = false;  ///< The run goes from the segment's end to its start.
};

struct EdgeListOptions {
    bool fClosedCurvesOnly = false;
    bool fSkipDeadEnds = false;
    bool fChain = true;  ///< Orders the edges into contours.
};

/// The shape's edges, but for those on curves of no length.
std::vector<ShapeEdgeRecord> CreateShapeEdgeList(const M_Shape& shape, EdgeListOptions options);

/// Whether each contour of a chained list ends where it starts.
bool AreContoursClosed(const std::vector<ShapeEdgeRecord>& edges);
