/*
 * Builds small meshes and checks that a mesh is consistent. AddCurveThrough lays the points,
 * AddSquare sharpens the corners of such a curve, and AddShapeOver covers a finished curve with
 * edges. BrokenInvariant goes from the links between curves and points on to shapes and groups,
 * and returns the first fault it meets as text.
 */
#include "tests/engine/support/mesh_fixtures.h"

#include <algorithm>

namespace {

bool HasPoint(const M_Mesh& mesh, int pointID) {
    return pointID >= 0 && pointID < mesh.GetNumPoints();
}

std::string BrokenLink(const M_Mesh& mesh) {
    // Counts curve positions up and the points' memberships down. A square gives 4 - 4 = 0; a
    // point that lists one curve too many leaves -1. Missing memberships have been caught by then,
    // so what is left over is a surplus.
    int unmatched = 0;
    for (int curveID = 0; curveID < mesh.GetNumCurves(); ++curveID) {
        const M_Curve& curve = *mesh.GetCurve(curveID);
        for (int position = 0; position < curve.GetNumPoints(); ++position, ++unmatched) {
            if (!HasPoint(mesh, curve.GetPointID(position)))
                return "a curve names a missing point";
            if (!curve.GetPoint(position)->IsPointOnCurve(curveID, position))
                return "a point lacks a membership";
        }
    }
    for (const auto& point : mesh.Points()) {
        unmatched -= point->GetNumCurves();
        if (!point->fPos.IsFinite())
            return "a point is nowhere";
    }
    return unmatched == 0 ? "" : "a point has a membership too many";
}

std::string BrokenShape(const M_Mesh& mesh, const M_Shape& shape) {
    if (shape.GetNumEdges() < (shape.fHasFill ? 2 : 1))
        return "a shape has too few edges";
    if (!std::ranges::all_of(shape.Edges(), [&](const ShapeEdge& edge) { return shape.CurveOf(edge); }))
        return "an edge names a missing segment";
    for (int i = 0; i < shape.GetNumPoints(); ++i) {
        if (!HasPoint(mesh, shape.GetPoint(i)) || !shape.ContainsPoint(shape.GetPoint(i)))
            return "a shape's list of points is stale";
    }
    return "";
}

}  // namespace

M_Curve& AddCurveThrough(M_Mesh& mesh, const std::vector<QK_Vector2>& points, bool closed) {
    // Starts a new curve, which the appended points extend, so `points` must not be empty and the
    // curve is the last in the mesh.
    mesh.AddLonePoint(points.front(), 0);
    for (size_t i = 1; i < points.size(); ++i)
        mesh.AppendPoint(points[i], 0);
    mesh.Curves().back()->fClosed = closed;
    return *mesh.Curves().back();
}

M_Curve& AddSquare(M_Mesh& mesh, QK_Vector2 corner, float side) {
    const QK_Vector2 right(side, 0);
    const QK_Vector2 up(0, side);
    M_Curve& curve = AddCurveThrough(mesh, {corner, corner + right, corner + right + up, corner + up}, true);
    for (int position = 0; position < curve.GetNumPoints(); ++position)
        curve.SetCurvature(position, PEAKED, 0);
    return curve;
}

M_Shape& AddShapeOver(M_Mesh& mesh, const M_Curve& curve) {
    auto shape = std::make_unique<M_Shape>(0);
    shape->fHasFill = curve.fClosed;
    shape->fHasOutline = !curve.fClosed;
    // The curve must belong to `mesh`, as the edges name it by its ID there.
    for (int segment = 0; segment < curve.GetNumSegments(); ++segment)
        shape->AddEdge(mesh.GetCurveID(&curve), segment);
    return *mesh.AddShape(std::move(shape));
}

std::string BrokenInvariant(const M_Mesh& mesh) {
    // With cleanup off, only the links have to hold: short curves, stray points and shapes with
    // too few edges are then accepted, so an empty fault returns here too.
    if (std::string fault = BrokenLink(mesh); !fault.empty() || !mesh.IsCleanupEnabled())
        return fault;
    if (std::ranges::any_of(mesh.Curves(), [](const auto& curve) { return curve->GetNumPoints() < 2; }))
        return "a curve has too few points";
    if (std::ranges::any_of(mesh.Points(), [](const auto& point) { return point->GetNumCurves() == 0; }))
        return "a point is on no curve";
    for (const auto& shape : mesh.Shapes()) {
        if (std::string fault = BrokenShape(mesh, *shape); !fault.empty())
            return fault;
    }
    for (const auto& group : mesh.Groups()) {
        const std::vector<int>& ids = group->PointIDs();
        // all_of is true for an empty list, hence the separate test.
        if (ids.empty() || !std::ranges::all_of(ids, [&](int pointID) { return HasPoint(mesh, pointID); }))
            return "a group is empty or names a missing point";
    }
    return "";
}

std::string MeshText(M_Mesh& mesh, Medium medium, int version) {
    TextStream stream(medium, version);
    mesh.Save(&stream, nullptr);
    return stream.Contents();
}
