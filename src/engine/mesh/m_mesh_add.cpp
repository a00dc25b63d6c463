// Adding points to a mesh.

#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

namespace {

/// Where a point drawn out of `from`, towards `target`, joins one of its curves: beyond a loose end if there is one,
/// and otherwise in the segment that points most nearly that way.
CurveMembership PlaceToExtend(const M_Point& from, const QK_Vector2& target) {
    constexpr float kWorstScore = -10;
    // The dot product of two normalised vectors is at most 1, so no segment's score can displace a
    // place that was stored with this one.
    constexpr float kLooseEndScore = 100;
    const QK_Vector2 direction = (target - from.fPos).Norm();
    // Needs at least one membership; AddPoint deals with a point on no curve before it gets here.
    CurveMembership best = from.Memberships().front();
    float bestScore = kWorstScore;
    bool metLooseEnd = false;
    const auto consider = [&](CurveMembership place, const QK_Vector2& towards) {
        const float score = towards.Norm().Dot(direction);
        if (score > bestScore) {
            best = place;
            bestScore = metLooseEnd ? kLooseEndScore : score;
        }
    };

    for (const auto& [curveID, position] : from.Memberships()) {
        const M_Curve& curve = *from.fMesh->GetCurve(curveID);
        // Positions wrap, so at a loose end one of these two leads to the other end of the curve.
        // That one is replaced below by the reverse of the remaining one, which points straight
        // out of the curve.
        const QK_Vector2 toNext = curve.GetPoint(position + 1)->fPos - from.fPos;
        const QK_Vector2 toPrevious = curve.GetPoint(position - 1)->fPos - from.fPos;

        // A closed curve has as many segments as points, so no position equals the count and there
        // is no last point.
        const bool isLast = position == curve.GetNumSegments();
        metLooseEnd |= isLast;
        // The place is the position the new point will take: for a point at position 2, 3 puts it
        // after and 2 before.
        consider({curveID, position + 1}, isLast ? -toPrevious : toNext);

        const bool isFirst = position == 0 && !curve.fClosed;
        metLooseEnd |= isFirst;
        // Lets the start of an open curve win over whatever was found so far, even a place stored
        // with the loose-end score.
        if (isFirst)
            bestScore = kWorstScore;
        consider({curveID, position}, isFirst ? -toNext : toPrevious);
    }
    return best;
}

/// Gives `point` a width and a colour between those of its neighbours; the nearer counts more.
void BlendNeighbors(M_Point& point, const M_Point& previous, const M_Point& next, int frame) {
    const float toPrevious = (previous.fPos - point.fPos).Mag();
    const float toNext = (next.fPos - point.fPos).Mag();
    const float total = toPrevious + toNext;
    // Distances 1 and 3 give the weights 0.75 and 0.25, which add up to 1. When all three points
    // coincide, both count half and the division by zero is avoided.
    const float previousWeight = total > 0 ? 1 - toPrevious / total : 0.5f;
    const float nextWeight = total > 0 ? 1 - toNext / total : 0.5f;
    point.fWidth.SetValue(frame, previous.fWidth.value * previousWeight + next.fWidth.value * nextWeight);
    if (previous.fColored && next.fColored) {
        point.fColored = true;
        point.fColor.SetValue(frame, MixColors(previous.fColor.value, previousWeight, next.fColor.value, nextWeight));
    }
}

}  // namespace

// The new point is on no curve yet, so it must be linked before the next clean-up or it is removed
// as a stray. It is the last in the list, which StartCurve and InsertLastPoint rely on for its ID.
M_Point& M_Mesh::NewPoint(QK_Vector2 position, int frame) {
    M_Point& point = *fPoints.emplace_back(fPointStore.Make(frame));
    point.fMesh = this;
    point.fSelected = true;
    point.SetPos(position, frame);
    return point;
}

void M_Mesh::StartCurve(int firstPointID, QK_Vector2 position, int frame) {
    // Of the curve's two points only the new one stays selected.
    fPoints[firstPointID]->fSelected = false;
    NewPoint(position, frame);
    M_Curve& curve = *AddCurve();
    curve.InsertNode(GetNumCurves() - 1, 0, firstPointID, frame);
    curve.InsertNode(GetNumCurves() - 1, 1, GetNumPoints() - 1, frame);
}

// Edges are renumbered for the insertion, but the shapes hear of it only once the node is in, when
// edges and curve agree again.
void M_Mesh::InsertLastPoint(CurveMembership place, int frame) {
    std::vector<M_Shape*> changed;
    for (const auto& shape : fShapes) {
        if (shape->ShiftEdgesForInsertion(place.curveID, place.position))
            changed.push_back(shape.get());
    }
    fCurves[place.curveID]->InsertNode(place.curveID, place.position, GetNumPoints() - 1, frame);
    for (M_Shape* shape : changed)
        shape->EdgesChanged();
}

void M_Mesh::AddPoint(QK_Vector2& position, int connectTo, int frame) {
    if (connectTo != -1 && !CheckIndexOf(fPoints, connectTo, "M_Mesh:AddPoint"))
        return;
    if (connectTo == -1) {
        NewPoint(position, frame);
        StartCurve(GetNumPoints() - 1, position, frame);
    } else if (const M_Point& from = *fPoints[connectTo]; from.GetNumCurves() == 0) {
        position = from.fPos;
        StartCurve(connectTo, position, frame);
    } else {
        // The reference to the old point survives the growth of the list, because the list holds
        // pointers and the points themselves stay put.
        NewPoint(position, frame).fParent = from.fParent;
        InsertLastPoint(PlaceToExtend(from, position), frame);
    }
    CleanupStrays();
}

void M_Mesh::AddPoint(const QK_Vector2& position, int curveID, int after, int frame) {
    const M_Curve* curve = GetCurve(curveID);
    if (!curve)
        return;
    if (curve->GetNumPoints() == 0 || after < -1 || after >= curve->GetNumPoints()) {
        PrintOutOfRange("M_Curve:AddPoint");
        return;
    }
    // Both neighbours are read before the insertion shifts the positions. For -1 the previous
    // point is the curve's last, by wrapping, and the new point goes to position 0.
    const int previousID = curve->GetPointID(after);
    const int nextID = curve->GetPointID(after + 1);
    M_Point& point = NewPoint(position, frame);
    point.fParent = fPoints[previousID]->fParent;
    BlendNeighbors(point, *fPoints[previousID], *fPoints[nextID], frame);
    InsertLastPoint({curveID, after + 1}, frame);
    // The new point joins a group only if both its neighbours are in it.
    for (const auto& group : fGroups) {
        if (group->ContainsPointID(previousID) && group->ContainsPointID(nextID))
            group->AddPointID(GetNumPoints() - 1);
    }
    CleanupStrays();
}

void M_Mesh::AddLonePoint(const QK_Vector2& position, int /*frame*/) {
    fLonePointPending = true;
    fLonePoint = position;
}

void M_Mesh::AppendPoint(const QK_Vector2& position, int frame) {
    // The lone point becomes a real one only now, together with the second point of its curve.
    // Clearing the flag sends the next call to the branch that continues the curve.
    if (fLonePointPending) {
        fLonePointPending = false;
        NewPoint(fLonePoint, frame);
        StartCurve(GetNumPoints() - 1, position, frame);
    } else if (!fCurves.empty()) {
        NewPoint(position, frame);
        // Inserting behind the last node shifts no position, so no edge needs a new number.
        fCurves.back()->InsertNode(GetNumCurves() - 1, fCurves.back()->GetNumPoints(), GetNumPoints() - 1, frame);
        if (fCleanup)
            DropPointCaches();  // An edge that closed the curve now ends at the new point.
    } else {
        return;
    }
    CleanupStrays();
}
