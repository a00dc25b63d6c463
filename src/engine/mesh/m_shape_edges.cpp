// A shape's list of edges, and its upkeep while the curves under it change.

#include <algorithm>
#include <unordered_set>

#include "engine/mesh/edge_chain.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

// With a bad index, the outputs are left as they were.
void M_Shape::GetEdge(int index, int* curveID, int* segment, char* flags) const {
    if (!CheckIndexOf(fEdges, index, "M_Shape::GetEdge"))
        return;
    *curveID = fEdges[index].curveID;
    *segment = fEdges[index].segment;
    if (flags)
        *flags = static_cast<char>(fEdges[index].flags);
}

M_Curve* M_Shape::CurveOf(const ShapeEdge& edge) const {
    if (!fMesh || !IsIndexOf(fMesh->Curves(), edge.curveID))
        return nullptr;
    M_Curve* curve = fMesh->GetCurve(edge.curveID);
    // The bound is the number of points, not of segments, so the last point of an open curve
    // passes too. `ShiftEdgesForDeletion` relies on that.
    return edge.segment >= 0 && edge.segment < curve->GetNumPoints() ? curve : nullptr;
}

void M_Shape::AddEdge(int curveID, int segment, unsigned char flags) {
    fEdges.push_back({curveID, segment, flags});
    EdgesChanged();
}

void M_Shape::AddEdges(std::span<const ShapeEdge> edges) {
    fEdges.insert(fEdges.end(), edges.begin(), edges.end());
    EdgesChanged();
}

void M_Shape::ExpandEdgeList(int extra) {
    fEdges.reserve(fEdges.size() + std::max(extra, 0));
}

void M_Shape::DeleteEdge(int index) {
    if (!CheckIndexOf(fEdges, index, "M_Shape:DeleteEdge"))
        return;
    fEdges.erase(fEdges.begin() + index);
    EdgesChanged();
}

// Only the first matching edge is replaced, and it keeps its flags.
void M_Shape::ReplaceEdge(int curveID, int segment, int newCurveID, int newSegment) {
    const auto found = std::ranges::find_if(fEdges, [&](const ShapeEdge& edge) {
        return edge.IsSameSegment({curveID, segment});
    });
    if (found != fEdges.end())
        *found = {newCurveID, newSegment, found->flags};
    EdgesChanged();
}

bool M_Shape::ContainsEdge(int curveID, int segment) const {
    return std::ranges::any_of(fEdges, [&](const ShapeEdge& edge) { return edge.IsSameSegment({curveID, segment}); });
}

bool M_Shape::ContainsCurve(int curveID) const {
    return std::ranges::find(fEdges, curveID, &ShapeEdge::curveID) != fEdges.end();
}

bool M_Shape::ContainsPoint(int pointID) const {
    return std::ranges::any_of(fEdges, [&](const ShapeEdge& edge) {
        const M_Curve* curve = CurveOf(edge);
        return curve && (curve->GetPointID(edge.segment) == pointID || curve->GetPointID(edge.segment + 1) == pointID);
    });
}

// Each change to the edges has to end here, as the point list, the order and `fWellFormed` all
// derive from them.
void M_Shape::EdgesChanged() {
    fCachedPoints.clear();
    SortEdges();
}

void M_Shape::SortEdges() {
    fWellFormed = false;
    if (!fMesh)
        return;
    fEdges = ChainedEdges(*this);
    const auto isBreak = [](const ShapeEdge& edge, const ShapeEdge& next) {
        // The sum is made in `long long`, so the largest int can't overflow.
        return next.curveID != edge.curveID || next.segment != edge.segment + 1LL;
    };
    // Segments 2, 3, 4 of one curve pass, but 3 followed by 0 is a break, even on a closed curve.
    // An empty list or a single edge passes.
    fWellFormed = std::ranges::adjacent_find(fEdges, isBreak) == fEdges.end();
}

void M_Shape::InsertPoint(int curveID, int position) {
    if (ShiftEdgesForInsertion(curveID, position))
        EdgesChanged();
}

// Runs before the curve changes, so its counts are still the old ones. Inserting at 2 splits
// segment 1 into 1 and a new 2, and the old 2 becomes 3.
bool M_Shape::ShiftEdgesForInsertion(int curveID, int position) {
    bool changed = false;
    bool split = false;
    unsigned char newFlags = 0;
    for (ShapeEdge& edge : fEdges) {
        const M_Curve* curve = edge.curveID == curveID ? CurveOf(edge) : nullptr;
        if (!curve)
            continue;
        changed = true;
        if (edge.segment == position - 1) {
            split = true;
            newFlags |= edge.flags & ShapeEdge::kDeadEnd;
        } else if (edge.segment >= position) {
            // A point put in at 0 of a closed curve splits the closing segment. With 4 points,
            // segment 3 becomes 4 and a new segment 0 is added.
            split |= position == 0 && curve->fClosed && edge.segment == curve->GetNumSegments() - 1;
            ++edge.segment;
        }
    }
    // Added after the loop, because growing the vector would invalidate the loop's iterators.
    if (split)
        fEdges.push_back({curveID, position, newFlags});
    return changed;
}

void M_Shape::DeletePoint(int curveID, int position) {
    if (ShiftEdgesForDeletion(curveID, position))
        EdgesChanged();
}

bool M_Shape::ShiftEdgesForDeletion(int curveID, int position) {
    if (!ContainsCurve(curveID))
        return false;
    const M_Curve* curve = CurveOf({curveID, position});
    // The last point of an open curve starts no segment, so the one that leads to it goes instead:
    // of 4 points, deleting 3 removes segment 2.
    const bool isLastOfOpenCurve = curve && position == curve->GetNumSegments();
    std::erase_if(fEdges, [&](const ShapeEdge& edge) {
        return edge.curveID == curveID &&
               (edge.segment == position || (isLastOfOpenCurve && edge.segment == position - 1));
    });
    // Deleting point 2 drops segment 2, while segment 1 now reaches the next point and segment 3
    // becomes 2.
    for (ShapeEdge& edge : fEdges) {
        if (edge.curveID == curveID && edge.segment > position)
            --edge.segment;
    }
    // True even if no number changed, since an edge may now end at another point and the cached
    // list would be stale.
    return true;
}

void M_Shape::DeleteCurve(int curveID) {
    if (std::erase_if(fEdges, [&](const ShapeEdge& edge) { return edge.curveID == curveID; }) > 0)
        EdgesChanged();
}

void M_Shape::CleanupStrays() {
    // Without a mesh, `CurveOf` finds nothing and every edge would be erased, hence the test.
    if (fMesh && std::erase_if(fEdges, [&](const ShapeEdge& edge) { return !CurveOf(edge); }) > 0)
        EdgesChanged();
}

int M_Shape::GetNumPoints() const {
    if (!fCachedPoints.empty())
        return CountOf(fCachedPoints);
    std::unordered_set<int> seen;
    for (const ShapeEdge& edge : fEdges) {
        const M_Curve* curve = CurveOf(edge);
        if (!curve)
            continue;
        // Neighbouring edges share a point, so the set filters repeats: the three edges of a
        // triangle give six IDs but three points, listed in the order first met.
        for (const int pointID : {curve->GetPointID(edge.segment), curve->GetPointID(edge.segment + 1)}) {
            if (seen.insert(pointID).second)
                fCachedPoints.push_back(pointID);
        }
    }
    return CountOf(fCachedPoints);
}

// Reads the list without building it. Unless `GetNumPoints` was called since the last change, any
// index is out of range and gives -1.
int M_Shape::GetPoint(int index) const {
    return CheckIndexOf(fCachedPoints, index, "M_Shape::GetPoint") ? fCachedPoints[index] : -1;
}

bool M_Shape::AllPointsSelected() const {
    return fMesh && std::ranges::all_of(fEdges, [&](const ShapeEdge& edge) {
               const M_Curve* curve = CurveOf(edge);
               // Edges that name nothing are passed over, so a shape in a mesh with no valid edge
               // counts as fully selected.
               return !curve || curve->IsSegmentSelected(edge.segment);
           });
}
