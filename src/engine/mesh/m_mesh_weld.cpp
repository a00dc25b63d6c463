// Merging two points into one.

#include <algorithm>
#include <optional>

#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

namespace {

// A point may end several curves. Only the first in membership order is reported, so one weld
// joins at most one pair of curves.
std::optional<CurveMembership> FirstLooseEnd(const M_Point& point) {
    for (const CurveMembership& membership : point.Memberships()) {
        if (point.fMesh->GetCurve(membership.curveID)->IsLooseEnd(membership.position))
            return membership;
    }
    return std::nullopt;
}

}  // namespace

// Changes both sides of each link, the curve's node and the point's list, which must agree.
// Positions stay as they are, so ends found before the call still hold after it.
void M_Mesh::HandOverMemberships(int fromID, int toID) {
    for (const CurveMembership& membership : fPoints[fromID]->fMemberships) {
        fCurves[membership.curveID]->fNodes[membership.position].pointID = toID;
        fCurves[membership.curveID]->PurgeLength();
        fPoints[toID]->fMemberships.push_back(membership);
    }
    fPoints[fromID]->fMemberships.clear();
}

/// Copies an open curve onto the end of the joined one, whose last point it shares, and moves the shapes' edges over.
void M_Mesh::AppendCurve(int joinedID, int sourceID, bool backward, int frame) {
    M_Curve& joined = *fCurves[joinedID];
    const M_Curve& source = *fCurves[sourceID];
    // The source's segment 0, or its last one when copied backward, gets this number in the joined
    // curve.
    const int firstSegment = joined.GetNumSegments();
    const int last = source.GetNumPoints() - 1;
    // The second curve starts at the shared point, which is already there and is skipped: curves
    // of 3 and 4 points join into 6.
    for (int step = joined.fNodes.empty() ? 0 : 1; step <= last; ++step) {
        const M_Curve::Node& node = source.fNodes[backward ? last - step : step];
        joined.InsertNode(joinedID, joined.GetNumPoints(), node.pointID, frame);
        joined.fNodes.back().curvature->SetValue(frame, node.curvature->GetValue(frame));
    }
    for (const auto& shape : fShapes) {
        for (ShapeEdge& edge : shape->fEdges) {
            // An open curve has one segment fewer than points. With `last` 3 and `firstSegment` 2,
            // segment 0 becomes 2, or 4 when copied backward.
            if (edge.curveID == sourceID && edge.segment >= 0 && edge.segment < last)
                edge = {joinedID, firstSegment + (backward ? last - 1 - edge.segment : edge.segment), edge.flags};
        }
    }
}

void M_Mesh::JoinCurves(CurveMembership goneEnd, CurveMembership keptEnd, int frame) {
    AddCurve();
    const int joinedID = GetNumCurves() - 1;
    // The kept curve must finish at the weld and the other must start there, hence the opposite
    // tests. Welding R of P-Q-R onto C of A-B-C gives A-B-C-Q-P.
    AppendCurve(joinedID, keptEnd.curveID, keptEnd.position == 0, frame);
    AppendCurve(joinedID, goneEnd.curveID, goneEnd.position != 0, frame);
    RemoveCurves({std::min(goneEnd.curveID, keptEnd.curveID), std::max(goneEnd.curveID, keptEnd.curveID)});
    for (const auto& shape : fShapes) {
        // The joined curve was added last and is still last once the two are gone: with five
        // curves before, it goes from 5 to 3. Its edges were rewritten in place, so they still
        // need sorting.
        if (shape->ContainsCurve(GetNumCurves() - 1))
            shape->EdgesChanged();
    }
}

/// Closes the curve, and leaves the point that goes on that curve alone, to be deleted from it.
void M_Mesh::CloseCurve(CurveMembership goneEnd, int goneID, int keptID) {
    M_Curve& curve = *fCurves[goneEnd.curveID];
    if (goneEnd.position == 0) {
        // The first segment lives on as the closing one.
        curve.fNodes.back().segmentOn = curve.fNodes.front().segmentOn;
        for (const auto& shape : fShapes) {
            for (ShapeEdge& edge : shape->fEdges) {
                // Of points 0 to 3, an edge on segment 0 becomes 3. Deleting point 0 then lowers
                // it to 2, the closing segment of the three points left.
                if (edge.IsSameSegment({goneEnd.curveID, 0}))
                    edge.segment = curve.GetNumPoints() - 1;
            }
        }
    }
    // This membership is kept out of the handover and put back afterwards, so that the deletion
    // takes the node out of the curve.
    fPoints[goneID]->DropMembership(goneEnd);
    HandOverMemberships(goneID, keptID);
    fPoints[goneID]->fMemberships = {goneEnd};
    // Must be set before the point is deleted. On an open curve, `ShiftEdgesForDeletion` would
    // also drop the edge that leads to a last point.
    curve.fClosed = true;
}

bool M_Mesh::WeldPoints(int goneID, int keptID, int frame) {
    if (!CheckIndexOf(fPoints, goneID, "M_Mesh:WeldPoints") || !CheckIndexOf(fPoints, keptID, "M_Mesh:WeldPoints"))
        return false;
    if (goneID == keptID) {
        PrintScriptError("M_Mesh:WeldPoints - can't weld a point to itself");
        return false;
    }
    // Both ends are looked up before the handover, which empties the list of the point that goes.
    const std::optional<CurveMembership> goneEnd = FirstLooseEnd(*fPoints[goneID]);
    const std::optional<CurveMembership> keptEnd = FirstLooseEnd(*fPoints[keptID]);
    if (goneEnd && keptEnd && goneEnd->curveID == keptEnd->curveID) {
        // Closing would leave a single point, so the weld is refused before anything has changed.
        if (fCurves[goneEnd->curveID]->GetNumPoints() == 2)
            return false;
        CloseCurve(*goneEnd, goneID, keptID);
    } else {
        HandOverMemberships(goneID, keptID);
        // When only one of the points is a loose end, the curves stay separate and just share the
        // kept point.
        if (goneEnd && keptEnd)
            JoinCurves(*goneEnd, *keptEnd, frame);
    }
    DeletePoint(goneID);
    return true;
}
