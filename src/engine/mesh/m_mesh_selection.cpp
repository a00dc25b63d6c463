// Selecting points, and dragging those that are selected.

#include "base/math/qk_bbox.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

namespace {

QK_BBox SelectedBox(const M_Mesh& mesh) {
    QK_BBox box;
    for (const auto& point : mesh.Points()) {
        if (point->fSelected)
            box.AccumulatePoint(point->fPos);
    }
    return box;
}

}  // namespace

void M_Mesh::SelectNone() {
    DeselectPoints();
    for (const auto& shape : fShapes)
        shape->fSelected = false;
}

void M_Mesh::DeselectPoints() {
    for (const auto& point : fPoints)
        point->fSelected = false;
}

void M_Mesh::SelectAll() {
    for (const auto& point : fPoints)
        point->fSelected = true;
}

void M_Mesh::SelectInverse() {
    for (const auto& point : fPoints)
        point->fSelected = !point->fSelected;
}

// Spreads from curve to curve through shared points. If curve 0 meets curve 1 and curve 1 meets
// curve 2, one selected point on curve 0 selects the points of all three.
void M_Mesh::SelectConnected() {
    std::vector<bool> reached(fCurves.size());
    std::vector<int> toSelect;
    const auto reachCurvesOf = [&](const M_Point& point) {
        for (const CurveMembership& membership : point.Memberships()) {
            if (!reached[membership.curveID])
                toSelect.push_back(membership.curveID);
            // Marked when queued rather than when handled, so a curve enters the queue once
            // however many points lead to it, and loops of curves come to an end.
            reached[membership.curveID] = true;
        }
    };
    for (const auto& point : fPoints) {
        if (point->fSelected)
            reachCurvesOf(*point);
    }
    while (!toSelect.empty()) {
        M_Curve& curve = *fCurves[toSelect.back()];
        toSelect.pop_back();
        curve.SelectCurvePoints();
        for (int position = 0; position < curve.GetNumPoints(); ++position)
            reachCurvesOf(*curve.GetPoint(position));
    }
}

void M_Mesh::EvaluateHiddenPoints() {
    // Takes hidden points out of the selection and never adds any.
    for (const auto& point : fPoints)
        point->fSelected = point->fSelected && !point->fHidden;
}

QK_Vector2 M_Mesh::SelectedCenter() const {
    return SelectedBox(*this).Center2D();
}

void M_Mesh::SelectedBounds(QK_Vector2* min, QK_Vector2* max) const {
    const QK_BBox box = SelectedBox(*this);
    *min = box.fMin.XY();
    *max = box.fMax.XY();
}

int M_Mesh::ClosestPoint(const QK_Vector2& position, int skipID, int lastID) const {
    // `lastID` is included: 4 searches points 0 to 4. One that is no valid index searches them
    // all.
    const int end = IsIndexOf(fPoints, lastID) ? lastID + 1 : GetNumPoints();
    int closest = -1;
    // Both sides of the comparison are squared, which saves the roots. A point exactly at the pick
    // range is not found, and of two equally near points the lower ID wins; -1 means none was near
    // enough.
    float best = kPickRangeSquared;
    for (int pointID = 0; pointID < end; ++pointID) {
        const float distance = (fPoints[pointID]->fPos - position).SquaredMag();
        if (distance < best && pointID != skipID && !fPoints[pointID]->fHidden) {
            best = distance;
            closest = pointID;
        }
    }
    return closest;
}

void M_Mesh::PrepMovePoints() {
    // Has to run before a drag. The transforms start from these saved positions and not from the
    // current ones, so repeated calls do not add up: rotating by 10 and then by 20 leaves a turn
    // of 20.
    for (const auto& point : fPoints)
        point->fTempPos = point->fPos;
}

void M_Mesh::TranslatePoints(const QK_Vector2& offset) {
    TransformPoints(offset, 1, 1, 0, {});
}

void M_Mesh::ScalePoints(float scaleX, float scaleY, const QK_Vector2& center) {
    TransformPoints({}, scaleX, scaleY, 0, center);
}

void M_Mesh::RotatePoints(float angle, const QK_Vector2& center) {
    TransformPoints({}, 1, 1, angle, center);
}

// Scales about the pivot along the unrotated axes, then rotates, then shifts. With the pivot at
// (10, 0), a saved position of (12, 0) and `scaleX` 3, the arm of 2 becomes 6 and the point lands
// at (16, 0).
void M_Mesh::TransformPoints(const QK_Vector2& offset, float scaleX, float scaleY, float angle,
                             const QK_Vector2& origin) {
    // Copies, because a script may hand in the position of a point that is about to move.
    const QK_Vector2 pivot = origin;
    const QK_Vector2 shift = offset;
    QK_Vector2 xAxis(1, 0);
    xAxis.Rotate(angle);
    for (const auto& point : fPoints) {
        if (!point->fSelected)
            continue;
        const QK_Vector2 arm = point->fTempPos - pivot;
        // Only `fPos` is written; `fTempPos` stays for the next call of the same drag.
        point->fPos = xAxis * (arm.x * scaleX) + xAxis.GetOrthogonal() * (arm.y * scaleY) + pivot + shift;
    }
}
