/*
 * Keeps the ordered nodes of a curve and answers questions about its points and segments. A node
 * holds a point's ID rather than the point, so a lookup goes from a position to an ID and then to
 * the mesh. Calls that reach points therefore need fMesh set and IDs that the mesh knows. Adding a
 * point also shifts the memberships that points hold, while deleting one leaves them to the
 * caller; both discard the measured length.
 */
#include "engine/mesh/m_curve.h"

#include <algorithm>

#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

namespace {

// A little beyond both ends, so that nothing is trimmed.
constexpr float kDefaultStartPercent = -0.1f;
constexpr float kDefaultEndPercent = 1.1f;

}  // namespace

M_Curve::M_Curve() {
    fStartPercent.StartAt(0, kDefaultStartPercent);
    fEndPercent.StartAt(0, kDefaultEndPercent);
}

M_Curve::~M_Curve() = default;

int M_Curve::GetPointID(int position) const {
    return fNodes.empty() ? -1 : fNodes[WrapIndex(position, GetNumPoints())].pointID;
}

M_Point* M_Curve::GetPoint(int position) const {
    if (fNodes.empty() || !fMesh) {
        PrintOutOfRange("M_Curve:Point");
        return nullptr;
    }
    return fMesh->GetPoint(GetPointID(position));
}

AnimVal* M_Curve::GetCurvature(int position) {
    if (fNodes.empty()) {
        PrintOutOfRange("M_Curve:Curvature");
        return nullptr;
    }
    return fNodes[WrapIndex(position, GetNumPoints())].curvature.get();
}

// Unlike the overload that returns the channel, this one does not wrap: position -1, or one equal
// to the point count, gives SMOOTH.
float M_Curve::GetCurvature(int position, int frame) const {
    return CheckIndexOf(fNodes, position, "M_Curve:GetCurvature") ? fNodes[position].curvature->GetValue(frame)
                                                                  : SMOOTH;
}

void M_Curve::SetCurvature(int position, float curvature, int frame) {
    if (CheckIndexOf(fNodes, position, "M_Curve:SetCurvature"))
        fNodes[position].curvature->SetValue(frame, curvature);
}

bool M_Curve::IsSegmentOn(int segment) const {
    return CheckIndexOf(fNodes, segment, "M_Curve:IsSegmentOn") && fNodes[segment].segmentOn;
}

void M_Curve::SetSegmentOn(int segment, bool on) {
    if (CheckIndexOf(fNodes, segment, "M_Curve:SetSegmentOn"))
        fNodes[segment].segmentOn = on;
}

bool M_Curve::IsPointOnSegment(int pointID, int segment) const {
    if (!IsIndexOf(fNodes, segment))
        return false;
    // The bound keeps an open curve's last position from wrapping round to its first point. In a
    // closed curve of 4 points, segment 3 passes it and position 4 wraps to 0.
    return GetPointID(segment) == pointID || (segment < GetNumSegments() && GetPointID(segment + 1) == pointID);
}

std::array<M_Point*, 2> M_Curve::SegmentEnds(int segment) const {
    const int start = WrapIndex(segment, GetNumPoints());
    return {GetPoint(start), GetPoint(start + 1)};
}

void M_Curve::GetSegmentWidths(int segment, float* start, float* end, float scale) const {
    if (fNodes.empty()) {
        *start = *end = 0;
        return;
    }
    const auto [first, second] = SegmentEnds(segment);
    *start = std::max(0.0f, first->fWidth.value * scale);
    *end = std::max(0.0f, second->fWidth.value * scale);
}

bool M_Curve::IsSelected() const {
    // With no nodes all_of holds, so an empty curve counts as selected, though not as partially
    // selected.
    return std::ranges::all_of(fNodes, [&](const Node& node) { return fMesh->GetPoint(node.pointID)->fSelected; });
}

bool M_Curve::IsPartiallySelected() const {
    return std::ranges::any_of(fNodes, [&](const Node& node) { return fMesh->GetPoint(node.pointID)->fSelected; });
}

void M_Curve::SelectCurvePoints() {
    for (const Node& node : fNodes)
        fMesh->GetPoint(node.pointID)->fSelected = true;
}

void M_Curve::DeselectCurvePoints() {
    for (const Node& node : fNodes)
        fMesh->GetPoint(node.pointID)->fSelected = false;
}

bool M_Curve::IsSegmentSelected(int segment) const {
    // The empty test must come first, because SegmentEnds gives null points for an empty curve.
    return !fNodes.empty() && std::ranges::all_of(SegmentEnds(segment), &M_Point::fSelected);
}

bool M_Curve::IsSegmentHidden(int segment) const {
    return !fNodes.empty() && std::ranges::any_of(SegmentEnds(segment), &M_Point::fHidden);
}

bool M_Curve::IsSegmentDeadEnd(int segment) const {
    return !fNodes.empty() && std::ranges::any_of(SegmentEnds(segment), &M_Point::fDeadEnd);
}

void M_Curve::ExpandPointList(int extra) {
    fNodes.reserve(fNodes.size() + std::max(extra, 0));
}

void M_Curve::AddPoint(M_Point* point, int position, int frame) {
    // Without a mesh the ID stays -1, so the call is refused before fMesh is used. A position
    // equal to the point count is allowed and appends.
    const int pointID = fMesh ? fMesh->GetPointID(point) : -1;
    if (pointID < 0 || position < 0 || position > GetNumPoints()) {
        PrintOutOfRange("M_Curve:AddPoint");
        return;
    }
    InsertNode(fMesh->GetCurveID(this), position, pointID, frame);
}

SlabStore<AnimVal>::Owned M_Curve::NewCurvature() {
    return fMesh ? fMesh->fCurvatureStore.Make() : SlabStore<AnimVal>::Owned(new AnimVal());
}

void M_Curve::InsertNode(int curveID, int position, int pointID, int frame) {
    // From the end, so that a point met twice never holds the same membership twice.
    for (int later = GetNumPoints() - 1; later >= position; --later)
        GetPoint(later)->MoveMembership({curveID, later}, {curveID, later + 1});

    // The memberships had to move before the insertion, while GetPoint still read the old
    // positions. Inserting at 1 in a curve of 3 moves 2 to 3, then 1 to 2, which leaves 1 free for
    // the new point.
    Node node{pointID, true, NewCurvature()};
    node.curvature->StartAt(frame, SMOOTH);
    fNodes.insert(fNodes.begin() + position, std::move(node));
    fMesh->GetPoint(pointID)->fMemberships.push_back({curveID, position});
    PurgeLength();
}

void M_Curve::DeletePoint(int position) {
    if (!CheckIndexOf(fNodes, position, "M_Curve:DeletePoint"))
        return;
    fNodes.erase(fNodes.begin() + position);
    // A closed curve needs more than two points: a triangle that loses one opens, and has one
    // segment rather than two.
    if (GetNumPoints() <= 2)
        fClosed = false;
    PurgeLength();
}
