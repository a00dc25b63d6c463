// Removing points, curves, edges and shapes, and renumbering what refers to those after them.

#include <algorithm>

#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

namespace {

/// What `id` becomes when the objects `removed` (ascending) go; -1 when it is one of them.
int Renumbered(int id, const std::vector<int>& removed) {
    // With 2 and 5 removed, 1 stays 1, 5 gives -1 and 7 becomes 5, because two removed IDs lie
    // below it.
    const auto next = std::ranges::lower_bound(removed, id);
    return next != removed.end() && *next == id ? -1 : id - static_cast<int>(next - removed.begin());
}

/// Deletes the items `removed` (ascending, not empty) and calls `onMoved(item, oldID, newID)` for those after them.
/// It costs nothing for the items before, which keeps builders quick: they remove what they have just added.
template <class Item, class Deleter, class OnMoved>
void Compact(std::vector<std::unique_ptr<Item, Deleter>>& list, const std::vector<int>& removed, OnMoved onMoved) {
    int newID = removed.front();
    auto nextRemoved = removed.begin();
    for (int oldID = newID; oldID < CountOf(list); ++oldID) {
        // With 1 and 3 removed out of six, 2 moves to 1, 4 to 2 and 5 to 3, and the list shrinks
        // to four. Each ID may be given only once: a repeat would hold nextRemoved back, and later
        // ones would be kept.
        if (nextRemoved != removed.end() && *nextRemoved == oldID) {
            ++nextRemoved;
            continue;
        }
        // Called before the move, while the item is still in its old slot. Slots already passed
        // may be empty, so the callback should not look things up in this list.
        onMoved(*list[oldID], oldID, newID);
        list[newID++] = std::move(list[oldID]);
    }
    list.resize(newID);
}

}  // namespace

// The node is deleted last, since GetPoint finds the points to update through the nodes at their
// old positions.
void M_Mesh::RemoveNode(CurveMembership place) {
    M_Curve& curve = *fCurves[place.curveID];
    curve.GetPoint(place.position)->DropMembership(place);
    for (int later = place.position + 1; later < curve.GetNumPoints(); ++later)
        curve.GetPoint(later)->MoveMembership({place.curveID, later}, {place.curveID, later - 1});
    curve.DeletePoint(place.position);
}

void M_Mesh::RemoveFromCurve(CurveMembership place) {
    std::vector<M_Shape*> changed;
    for (const auto& shape : fShapes) {
        if (shape->ShiftEdgesForDeletion(place.curveID, place.position))
            changed.push_back(shape.get());
    }
    // Shapes are told after the node has gone, so that they see edges and curve in agreement.
    RemoveNode(place);
    for (M_Shape* shape : changed)
        shape->EdgesChanged();
}

// The points must be off all curves already, as nodes that refer to them are not touched here. The
// nodes of the points that move are found through their memberships, which therefore have to be
// exact.
void M_Mesh::RemovePoints(const std::vector<int>& ascendingIDs) {
    if (ascendingIDs.empty())
        return;
    Compact(fPoints, ascendingIDs, [&](const M_Point& point, int, int newID) {
        for (const auto& [curveID, position] : point.fMemberships)
            fCurves[curveID]->fNodes[position].pointID = newID;
    });
    for (const auto& group : fGroups) {
        // Erasing first means that no ID left in the group can be renumbered to -1. A group may
        // end up empty, and stays until clean-up.
        std::erase_if(group->fPointIDs, [&](int id) { return std::ranges::binary_search(ascendingIDs, id); });
        for (int& id : group->fPointIDs)
            id = Renumbered(id, ascendingIDs);
    }
    DropPointCaches();
}

void M_Mesh::RemoveCurves(const std::vector<int>& ascendingIDs) {
    if (ascendingIDs.empty())
        return;
    // Must precede Compact, which destroys these curves and with them the way to their points.
    for (const int curveID : ascendingIDs) {
        for (int position = 0; position < fCurves[curveID]->GetNumPoints(); ++position)
            fCurves[curveID]->GetPoint(position)->DropMembership({curveID, position});
    }
    Compact(fCurves, ascendingIDs, [](const M_Curve& curve, int oldID, int newID) {
        for (int position = 0; position < curve.GetNumPoints(); ++position)
            curve.GetPoint(position)->MoveMembership({oldID, position}, {newID, position});
    });

    // Edges on removed curves become -1 and are then deleted under that number. Deleting by the
    // old number after renumbering could hit a curve that has moved into it.
    for (const auto& shape : fShapes) {
        for (ShapeEdge& edge : shape->fEdges)
            edge.curveID = Renumbered(edge.curveID, ascendingIDs);
        shape->DeleteCurve(-1);
    }
    RemoveShapesIf([](const M_Shape& shape) { return shape.GetNumEdges() == 0; });

    // Only links within this mesh depend on its numbering alone. A link whose curve was removed
    // loses its ID and both pointers, so nothing refers to the deleted curve.
    for (const auto& curve : fCurves) {
        if (!curve->HasProfileInOwnMesh())
            continue;
        curve->fProfileCurveID = Renumbered(curve->fProfileCurveID, ascendingIDs);
        if (curve->fProfileCurveID < 0)
            curve->fProfileCurve = curve->fCachedProfileCurve = nullptr;
    }
}

void M_Mesh::RemovePoint(int pointID) {
    const M_Point& point = *fPoints[pointID];
    // At a junction there is no telling which curve should bridge the gap, so no fill can survive.
    if (point.GetNumCurves() > 1)
        RemoveShapesIf([&](const M_Shape& shape) { return shape.fFillAllowed && shape.ContainsPoint(pointID); });
    while (point.GetNumCurves() > 0) {
        // A copy, because the entry is erased from the list by the removal. Reading the front anew
        // each time also picks up curve IDs that RemoveCurves has just changed.
        const CurveMembership place = point.fMemberships.front();
        RemoveFromCurve(place);
        // A curve of two points is left with one, so it goes as well, and takes the membership of
        // its other point with it.
        if (fCurves[place.curveID]->GetNumPoints() <= 1)
            RemoveCurves({place.curveID});
    }
    RemovePoints({pointID});
}

void M_Mesh::DeletePoint(int pointID) {
    if (!CheckIndexOf(fPoints, pointID, "M_Mesh:DeletePoint"))
        return;
    RemovePoint(pointID);
    CleanupStrays();
}

void M_Mesh::DeleteCurvePoints(int curveID, const std::vector<int>& ascendingPositions) {
    M_Curve& curve = *fCurves[curveID];
    // The single pass below shifts no shape edges and updates no other curve, so it needs points
    // without further memberships. This also ensures that each point ID is collected once.
    const bool isAlone = std::ranges::none_of(
        ascendingPositions, [&](int position) { return curve.GetPoint(position)->GetNumCurves() > 1; });
    const bool isUsed = std::ranges::any_of(fShapes, [&](const auto& shape) { return shape->ContainsCurve(curveID); });
    // Deleting a point can remove the curve itself, so the loop looks for its address in the mesh
    // before reading it again.
    if (fCleanup || !isAlone || isUsed) {
        // Each deletion moves those after it one place down.
        for (size_t deleted = 0; deleted < ascendingPositions.size() && IsCurveValid(&curve) >= 0; ++deleted)
            DeletePoint(curve.GetPointID(ascendingPositions[deleted] - static_cast<int>(deleted)));
        return;
    }
    // Deleting one point at a time would move every later point of the curve and of the mesh each time.
    std::vector<int> pointIDs;
    auto next = ascendingPositions.begin();
    int kept = 0;
    // With positions 1 and 2 deleted out of five, node 3 moves to 1 and node 4 to 2. The target
    // never lies ahead of the position being read, so nodes still to come are intact.
    for (int position = 0; position < curve.GetNumPoints(); ++position) {
        M_Point& point = *curve.GetPoint(position);
        if (next != ascendingPositions.end() && *next == position) {
            ++next;
            point.DropMembership({curveID, position});
            pointIDs.push_back(curve.fNodes[position].pointID);
            continue;
        }
        if (kept != position) {
            point.MoveMembership({curveID, position}, {curveID, kept});
            curve.fNodes[kept] = std::move(curve.fNodes[position]);
        }
        ++kept;
    }
    curve.fNodes.resize(kept);
    // Two points or fewer cannot form a closed curve.
    if (curve.GetNumPoints() <= 2)
        curve.fClosed = false;
    curve.PurgeLength();
    // The positions ascend, but the IDs of the points there need not, and RemovePoints depends on
    // ascending IDs.
    std::ranges::sort(pointIDs);
    RemovePoints(pointIDs);
}

void M_Mesh::DeleteCurve(int curveID) {
    if (CheckIndexOf(fCurves, curveID, "M_Mesh:DeleteCurve"))
        RemoveCurves({curveID});
}

void M_Mesh::DeleteShape(int shapeID) {
    if (!CheckIndexOf(fShapes, shapeID, "M_Mesh:DeleteShape"))
        return;
    // RemoveShapesIf hands over shapes and not indices, so the target is recognised by its
    // address.
    const M_Shape* target = fShapes[shapeID].get();
    RemoveShapesIf([&](const M_Shape& shape) { return &shape == target; });
}

void M_Mesh::OpenCurve(int curveID, int segment) {
    M_Curve& curve = *fCurves[curveID];
    const int count = curve.GetNumPoints();
    std::vector<int> pointIDs;
    for (const M_Curve::Node& node : curve.fNodes)
        pointIDs.push_back(node.pointID);
    // A point that the curve meets twice has two memberships, and both are changed in one visit. A
    // second visit would shift them again.
    std::ranges::sort(pointIDs);
    pointIDs.erase(std::unique(pointIDs.begin(), pointIDs.end()), pointIDs.end());
    for (const int pointID : pointIDs) {
        for (CurveMembership& membership : fPoints[pointID]->fMemberships) {
            if (membership.curveID == curveID)
                membership.position = WrapIndex(membership.position - (segment + 1), count);
        }
    }
    // The node after the opened segment becomes the first. For five points and segment 1, the old
    // positions 2, 3, 4, 0, 1 become 0 to 4, matching the wrapped positions set above.
    std::rotate(curve.fNodes.begin(), curve.fNodes.begin() + segment + 1, curve.fNodes.end());
    curve.fClosed = false;
    curve.PurgeLength();
}

void M_Mesh::SplitCurve(int curveID, int segment, int frame) {
    M_Curve& head = *fCurves[curveID];
    // Adding a curve can reallocate the list, but not move the curve that the other reference
    // names.
    M_Curve& tail = *AddCurve();
    for (int position = segment + 1; position < head.GetNumPoints(); ++position) {
        // The membership is moved before the node, while the old curve can still find the point
        // and the size of the new one is the position to be filled. Splitting six points at
        // segment 2 sends 3, 4 and 5 to positions 0, 1 and 2.
        head.GetPoint(position)->MoveMembership({curveID, position}, {GetNumCurves() - 1, tail.GetNumPoints()});
        const M_Curve::Node& node = tail.fNodes.emplace_back(std::move(head.fNodes[position]));
        node.curvature->StartAt(frame, node.curvature->GetValue(frame));
    }
    head.fNodes.resize(segment + 1);
    head.PurgeLength();
}

void M_Mesh::DeleteEdge(int curveID, int segment, int frame) {
    // A bad curve ID gives a count of 0, so the one check on the segment rejects it too.
    const int count = IsIndexOf(fCurves, curveID) ? fCurves[curveID]->GetNumPoints() : 0;
    if (!CheckIndex(segment, count, "M_Mesh:DeleteEdge"))
        return;
    M_Curve& curve = *fCurves[curveID];
    // The closing edge goes without any node changing place. Other edges keep their numbers, so
    // only shapes that use this one are deleted.
    if (segment == count - 1) {
        RemoveShapesIf([&](const M_Shape& shape) { return shape.ContainsEdge(curveID, segment); });
        curve.fClosed = false;
        return;
    }

    // The steps below move or remove nodes without renumbering edges, so no shape may keep an edge
    // on this curve.
    RemoveShapesIf([&](const M_Shape& shape) { return shape.ContainsCurve(curveID); });
    // For an open curve of five points, segment 3 drops the last point, segment 0 the first, and 1
    // or 2 splits it. The test for two points comes before those for the ends, which would leave a
    // curve of one point.
    if (curve.fClosed)
        OpenCurve(curveID, segment);
    else if (count == 2)
        RemoveCurves({curveID});
    else if (segment == count - 2)
        RemoveNode({curveID, count - 1});
    else if (segment == 0)
        RemoveNode({curveID, 0});
    else
        SplitCurve(curveID, segment, frame);
    CleanupStrays();
}
