/*
 * Deletes what is selected by index, from high to low. Points go in a single pass. Shapes take
 * two: the first deletes them and notes the curves of their edges, the second deletes those curves
 * that no remaining shape uses.
 */
#include "engine/mesh/mesh_deletion.h"

#include <algorithm>
#include <functional>
#include <set>

#include "engine/mesh/m_mesh.h"

namespace {

bool RunsAlong(const M_Shape& shape, int curveID) {
    return std::ranges::any_of(shape.Edges(), [curveID](const ShapeEdge& edge) { return edge.curveID == curveID; });
}

}  // namespace

int DeleteSelectedPoints(M_Mesh& mesh) {
    int deleted = 0;
    // From the last down, since a deletion renumbers the points above it.
    for (int pointID = mesh.GetNumPoints() - 1; pointID >= 0; --pointID) {
        // A deletion may take further points along, which can leave this index past the new end.
        if (pointID < mesh.GetNumPoints() && mesh.GetPoint(pointID)->fSelected) {
            mesh.DeletePoint(pointID);
            ++deleted;
        }
    }
    return deleted;
}

int DeleteSelectedShapes(M_Mesh& mesh) {
    // A set, so a curve shared by two deleted shapes goes once; a second deletion would hit the
    // curve that took over its number.
    std::set<int, std::greater<>> curves;
    int deleted = 0;
    for (int shapeID = mesh.GetNumShapes() - 1; shapeID >= 0; --shapeID) {
        const M_Shape& shape = *mesh.GetShape(shapeID);
        if (!shape.fSelected)
            continue;
        for (const ShapeEdge& edge : shape.Edges())
            curves.insert(edge.curveID);
        mesh.DeleteShape(shapeID);
        ++deleted;
    }
    // From the highest ID down, since a deletion renumbers the curves above it.
    for (const int curveID : curves) {
        const bool used =
            std::ranges::any_of(mesh.Shapes(), [curveID](const auto& shape) { return RunsAlong(*shape, curveID); });
        if (curveID >= 0 && curveID < mesh.GetNumCurves() && !used)
            mesh.DeleteCurve(curveID);
    }
    if (deleted > 0)
        mesh.CleanupStrays();
    return deleted;
}
