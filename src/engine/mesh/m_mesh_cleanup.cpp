// Removing what edits leave behind.

#include <algorithm>

#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

namespace {

/// A curve with fewer points keeps its repeats.
constexpr int kFewestPointsForRepeats = 4;

template <class Item, class Deleter, class Predicate>
std::vector<int> IDsWhere(const std::vector<std::unique_ptr<Item, Deleter>>& list, Predicate matches) {
    std::vector<int> ids;
    for (int id = 0; id < CountOf(list); ++id) {
        if (matches(*list[id]))
            ids.push_back(id);
    }
    return ids;
}

/// The first position from 2 on that has the same point as the one before it; -1 when there is none.
int FindRepeat(const M_Curve& curve) {
    for (int position = 2; position < curve.GetNumPoints(); ++position) {
        if (curve.GetPointID(position) == curve.GetPointID(position - 1))
            return position;
    }
    return -1;
}

}  // namespace

void M_Mesh::EnableCleanup(bool enable) {
    fCleanup = enable;
    if (!enable)
        return;
    RelinkCurvesAndPoints();
    DropPointCaches();
    CleanupStrays();
}

/// A point that follows itself becomes one corner; a curve that ends where it starts becomes closed there.
void M_Mesh::RemoveRepeatedPoints(int curveID) {
    M_Curve& curve = *fCurves[curveID];
    while (curve.GetNumPoints() >= kFewestPointsForRepeats) {
        if (const int repeat = FindRepeat(curve); repeat >= 0) {
            RemoveFromCurve({curveID, repeat});
            curve.SetCurvature(repeat - 1, PEAKED, 0);
        } else if (curve.GetPointID(0) == curve.GetPointID(-1)) {
            RemoveNode({curveID, curve.GetNumPoints() - 1});
            curve.fClosed = true;
            curve.SetCurvature(0, PEAKED, 0);
        } else {
            return;
        }
    }
}

void M_Mesh::CleanupStrays() {
    if (!fCleanup)
        return;
    for (int curveID = 0; curveID < GetNumCurves(); ++curveID)
        RemoveRepeatedPoints(curveID);
    // Curves first, because a removed curve can leave its point a stray.
    RemoveCurves(IDsWhere(fCurves, [](const M_Curve& curve) { return curve.GetNumPoints() <= 1; }));
    RemovePoints(IDsWhere(fPoints, [](const M_Point& point) { return point.GetNumCurves() == 0; }));

    for (const auto& shape : fShapes)
        shape->CleanupStrays();
    RemoveShapesIf([](const M_Shape& shape) { return shape.GetNumEdges() < (shape.fHasFill ? 2 : 1); });

    const auto isMissing = [&](int pointID) { return !IsIndexOf(fPoints, pointID); };
    std::erase_if(fGroups, [&](const auto& group) {
        return group->fPointIDs.empty() || std::ranges::any_of(group->fPointIDs, isMissing);
    });
}
