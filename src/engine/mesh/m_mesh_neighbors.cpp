// What follows from which points lie next to which: adjacency, dead ends, and following the neighbours' animation.

#include <algorithm>
#include <span>

#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

namespace {

/// Visits the points before and after `point` on each of its curves.
template <class Visit>
void ForEachNeighbor(const M_Point& point, Visit visit) {
    // An open curve of 4 points has 3 segments, so position 3 has no point after it. At the start
    // of a closed curve the position asked for is -1, which `GetPoint` has to accept. A point that
    // lies next to this one on two curves is visited twice.
    for (const auto& [curveID, position] : point.Memberships()) {
        const M_Curve& curve = *point.fMesh->GetCurve(curveID);
        if (position > 0 || curve.fClosed)
            visit(*curve.GetPoint(position - 1));
        if (position < curve.GetNumSegments())
            visit(*curve.GetPoint(position + 1));
    }
}

bool HasLiveNeighbor(const M_Point& point) {
    bool found = false;
    ForEachNeighbor(point, [&](const M_Point& neighbor) { found |= !neighbor.fDeadEnd; });
    return found;
}

/// A neighbour's share in the movement of a point.
struct Leader {
    AnimVec2 path;  ///< A copy: on a curve that crosses itself, a neighbour can be the point that is being keyed.
    QK_Vector2 rest;
    float weight = 0.5f;

    // `rest` is read from the copy, so `path` has to stay declared before it.
    Leader(const M_Point& point, int frame) : path(point.fAnimPos), rest(path.GetValue(frame)) {}
    // Zero at the reference frame. A neighbour that has moved by 10 since then, at weight 0.75,
    // pulls by 7.5.
    QK_Vector2 Pull(int frame) const { return (path.GetValue(frame) - rest) * weight; }
};

}  // namespace

bool M_Mesh::ArePointsAdjacent(int pointID, int otherID) const {
    constexpr const char* kOperation = "M_Mesh:ArePointsAdjacent";
    if (!CheckIndexOf(fPoints, pointID, kOperation) || !CheckIndexOf(fPoints, otherID, kOperation))
        return false;
    bool adjacent = false;
    ForEachNeighbor(*fPoints[pointID], [&](const M_Point& point) { adjacent |= &point == fPoints[otherID].get(); });
    return adjacent;
}

// The range limits only which points have their flags reset and start the spreading; the spreading
// itself can reach points outside it.
void M_Mesh::EvaluateDeadEnds(bool unselectedAreDead, int firstPoint, int endPoint) {
    std::vector<const M_Point*> toSpreadFrom;
    // The end is clamped first and then bounds the start, so a reversed range such as 8 to 5
    // becomes empty.
    const int end = std::clamp(endPoint, 0, GetNumPoints());
    const int first = std::clamp(firstPoint, 0, end);
    for (const auto& point : std::span(fPoints).subspan(size_t(first), size_t(end - first))) {
        point->fDeadEnd = (unselectedAreDead && !point->fSelected) || point->IsEndpoint();
        if (point->fDeadEnd)
            toSpreadFrom.push_back(point.get());
    }
    while (!toSpreadFrom.empty()) {
        const M_Point& dead = *toSpreadFrom.back();
        toSpreadFrom.pop_back();
        ForEachNeighbor(dead, [&](M_Point& neighbor) {
            // A point on a single curve dies with its first dead neighbour, while one on several
            // curves lasts as long as some neighbour lives. It is looked at again whenever another
            // neighbour dies. Flags only turn from false to true here, so no point is queued twice
            // and the loop ends.
            if (neighbor.fDeadEnd || (neighbor.GetNumCurves() > 1 && HasLiveNeighbor(neighbor)))
                return;
            neighbor.fDeadEnd = true;
            toSpreadFrom.push_back(&neighbor);
        });
    }
}

void M_Mesh::MakePointConsistentWithNeighbors(int pointID, int frame) {
    if (!CheckIndexOf(fPoints, pointID, "M_Mesh:MakePointConsistentWithNeighbors"))
        return;
    M_Point& point = *fPoints[pointID];
    int position = 0;
    // Only the point's first curve counts. Without a curve, or at a loose end, the animation stays
    // as it is.
    const M_Curve* curve = point.GetNumCurves() > 0 ? point.GetCurve(0, &position) : nullptr;
    if (!curve || curve->IsLooseEnd(position))
        return;

    Leader previous(*curve->GetPoint(position - 1), frame);
    Leader next(*curve->GetPoint(position + 1), frame);
    // Read before the loop, which writes keys into the same animation.
    const QK_Vector2 rest = point.fAnimPos.GetValue(frame);
    const float toPrevious = (rest - previous.rest).Mag();
    const float toNext = (rest - next.rest).Mag();
    // The nearer neighbour leads: at distances 1 and 3 the weights are 0.75 and 0.25. When all
    // three positions practically coincide, both keep 0.5 and the division by zero is avoided.
    if (const float total = toPrevious + toNext; total >= kEpsilon) {
        previous.weight = 1 - toPrevious / total;
        next.weight = 1 - toNext / total;
    }

    for (const Leader* leader : {&previous, &next}) {
        for (int key = 0; key < leader->path.CountKeys(); ++key) {
            const int when = leader->path.GetKeyWhen(key);
            // Each key written already includes the pull of both neighbours, so at a shared time
            // there is nothing to add, and the interpolation taken from `previous` stays.
            if (leader == &next && point.fAnimPos.HasKey(when))
                continue;
            InterpSetting interp;
            leader->path.GetKeyInterp(when, interp);
            point.fAnimPos.SetValue(when, rest + previous.Pull(when) + next.Pull(when));
            point.fAnimPos.SetKeyInterp(when, interp);
        }
    }
}
