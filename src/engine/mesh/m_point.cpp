/*
 * Keeps a point's keyed channels and its list of memberships, each a curve ID and a position among
 * that curve's nodes. Curve lookups and curvature calls go from that list through `fMesh` to the
 * curves, so the point must belong to a mesh by then. Edits to the list change this side only, and
 * the caller has to keep the curve's nodes in agreement.
 */
#include "engine/mesh/m_point.h"

#include <algorithm>

#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"
#include "engine/vexo_globals.h"

namespace {

void DeselectAllKeys(AnimChannel& channel) {
    for (int key = 0; key < channel.CountKeys(); ++key)
        channel.SetKeySelectedByID(key, false);
}

}  // namespace

// Meshes are read a point at a time, each made at frame 0, where the channels need no start of their own.
M_Point::M_Point(int frame) : fAnimPos(fPos), fWidth(1.0f), fColor(VexoGlobals::FillCol), fColorStrength(1.0f) {
    if (frame == 0)
        return;
    fAnimPos.StartAt(frame, fPos);
    fWidth.StartAt(frame, 1.0f);
    fColor.StartAt(frame, VexoGlobals::FillCol);
    fColorStrength.StartAt(frame, 1.0f);
}

// On failure, `position` is left as it was.
M_Curve* M_Point::GetCurve(int index, int* position) const {
    if (fMemberships.empty() || !fMesh) {
        PrintOutOfRange("M_Point:Curve");
        return nullptr;
    }
    const CurveMembership& membership = fMemberships[WrapIndex(index, GetNumCurves())];
    if (position)
        *position = membership.position;
    return fMesh->GetCurve(membership.curveID);
}

bool M_Point::IsPointOnCurve(int curveID, int position) const {
    return std::ranges::any_of(fMemberships, [&](const CurveMembership& membership) {
        return membership.curveID == curveID && (position == -1 || membership.position == position);
    });
}

// Memberships are counted, not curves: a point where two curves end, or that one curve passes
// twice, is no endpoint.
bool M_Point::IsEndpoint() const {
    if (GetNumCurves() != 1)
        return false;
    int position = 0;
    const M_Curve* curve = GetCurve(0, &position);
    return curve && curve->IsLooseEnd(position);
}

// Segment n runs from position n to n + 1, so an end at position 4 touches segment 3, and the end
// at 0 touches segment 0.
void M_Point::GetEndpointEdge(int* curveID, int* segment) const {
    const bool isEnd = IsEndpoint();
    *curveID = isEnd ? fMemberships[0].curveID : -1;
    *segment = isEnd ? std::max(0, fMemberships[0].position - 1) : -1;
}

void M_Point::SetPos(const QK_Vector2& position, int frame) {
    const QK_Vector2 target = position;  // It may be the channel's own cached value.
    fAnimPos.SetValue(frame, target);
    if (frame == fAnimPos.CurFrame())
        fPos = target;
}

void M_Point::SetCurvature(float curvature, int frame) {
    for (const auto& [curveID, position] : fMemberships)
        fMesh->GetCurve(curveID)->SetCurvature(position, curvature, frame);
}

void M_Point::DeselectKeys() {
    DeselectAllKeys(fWidth);
    DeselectAllKeys(fAnimPos);
    // Curvature is keyed in the curves, with a channel for each place where they pass through the
    // point.
    for (const auto& [curveID, position] : fMemberships)
        DeselectAllKeys(*fMesh->GetCurve(curveID)->GetCurvature(position));
}

void M_Point::ExpandCurveList(int extra) {
    // A negative `extra` counts as 0, since adding it to the unsigned size could wrap round to a
    // huge number.
    fMemberships.reserve(fMemberships.size() + std::max(extra, 0));
}

// `fMesh` must be set first, as it supplies the curve's ID.
void M_Point::AddCurve(const M_Curve* curve, int position) {
    fMemberships.push_back({fMesh->GetCurveID(curve), position});
}

// Later memberships move down by one, so indices held by a caller go stale.
void M_Point::DeleteCurve(int index) {
    if (CheckIndexOf(fMemberships, index, "M_Point:DeleteCurve"))
        fMemberships.erase(fMemberships.begin() + index);
}

// The match is on curve and position together, so a curve that passes twice has just the one place
// rewritten. Without a match nothing happens.
void M_Point::MoveMembership(CurveMembership membership, CurveMembership replacement) {
    if (const auto found = std::ranges::find(fMemberships, membership); found != fMemberships.end())
        *found = replacement;
}

void M_Point::DropMembership(CurveMembership membership) {
    if (const auto found = std::ranges::find(fMemberships, membership); found != fMemberships.end())
        fMemberships.erase(found);
}
