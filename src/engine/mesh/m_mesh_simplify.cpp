// Simplifying a curve: dropping the points of nearly straight runs, then flattening the segments that replace them.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "base/math/qk_math.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

namespace {

constexpr float kSmoothAbove = 0.002f;
constexpr float kAnyDeviation = 1000000;
constexpr float kFlatteningStep = 0.9f;
constexpr int kFitSteps = 10;

float DistanceFromLine(const QK_Vector2& point, const QK_Vector2& origin, const QK_Vector2& unitDirection) {
    const QK_Vector2 offset = point - origin;
    return (offset - unitDirection * offset.Dot(unitDirection)).Mag();
}

/// One simplification of one curve. The two ends of each removed run are marked with `fPrevSelected`.
///
/// While the mesh cleans up after each deletion, the points go one at a time, since clean-up may change the curve
/// under the pass. Otherwise they are only noted, and go together at the end: positions are then those the curve had
/// at the start, and the point before the candidate is the last one kept.
class Simplifier {
public:
    Simplifier(M_Mesh& mesh, int curveID, const std::function<float(const M_Point&)>& reach)
        : fMesh(mesh),
          fReach(reach),
          fCurveID(curveID),
          fCurve(*mesh.GetCurve(curveID)),
          fDeferred(!mesh.IsCleanupEnabled()),
          fAllowedDeviation(fCurve.GetNumPoints(), kAnyDeviation) {
        for (int position = 0; position < fCurve.GetNumPoints(); ++position)
            fCurve.GetPoint(position)->fPrevSelected = false;
    }

    /// False when the deletions took the whole curve with them.
    bool RemoveStraightRuns(float cosine) {
        QK_Vector2 before = Direction(0, 1);
        QK_Vector2 after = Direction(1, 2);
        int candidate = 1;
        while (candidate + 2 < fCurve.GetNumPoints()) {
            const QK_Vector2 beyond = Direction(candidate + 1, candidate + 2);
            const bool isStraight = before.Dot(after) > cosine && after.Dot(beyond) > cosine;
            if (isStraight && IsSmooth(candidate) && fCurve.IsSegmentSelected(candidate + 2) && StaysNear(candidate)) {
                before = Direction(Kept(candidate), candidate + 1);
                if (!Remove(candidate))
                    return false;
                if (fDeferred)
                    ++candidate;
            } else {
                EndRun(Kept(candidate), candidate);
                before = after;
                fKept = candidate;
                ++candidate;
            }
            after = beyond;
        }
        if (fCurve.GetNumPoints() - static_cast<int>(fRemoved.size()) >= 3)
            EndRun(Kept(candidate), candidate);
        return RemoveNoted();
    }

    void Refit() {
        for (int segment = 0; segment < fCurve.GetNumPoints() - 1; ++segment) {
            M_Point& start = *fCurve.GetPoint(segment);
            if (!start.fPrevSelected || !fCurve.GetPoint(segment + 1)->fPrevSelected)
                continue;
            bool canFlatten = true;
            while (canFlatten && StraysTooFar(segment)) {
                const bool startCan = Flatten(*fCurve.GetCurvature(segment));
                const bool endCan = Flatten(*fCurve.GetCurvature(segment + 1));
                canFlatten = startCan || endCan;
            }
            start.fPrevSelected = false;
        }
    }

private:
    QK_Vector2 At(int position) const { return fCurve.GetPoint(position)->fPos; }
    QK_Vector2 Direction(int from, int to) const { return (At(to) - At(from)).Norm(); }
    bool IsSmooth(int position) const { return std::fabs(fCurve.GetCurvature(position)->value) > kSmoothAbove; }
    float Reach(int position) const { return fReach ? fReach(*fCurve.GetPoint(position)) : kAnyDeviation; }

    /// Whether the run, with the candidate added, lies near enough the chord that would replace it. Each point of the
    /// run lay within its reach of the chord it was last measured against, by a margin; a chord from the same origin
    /// that turns from that one by less than the margin over the point's distance from the origin leaves it within
    /// reach too. So the run is measured again only once the chord has turned as far as its nearest point allows, and
    /// a long straight run costs no more than its length.
    bool StaysNear(int candidate) {
        if (!fReach)
            return true;
        const QK_Vector2 origin = At(Kept(candidate));
        const QK_Vector2 direction = Direction(Kept(candidate), candidate + 1);
        const float reach = Reach(candidate);
        const float distance = DistanceFromLine(At(candidate), origin, direction);
        if (distance > reach)
            return false;
        if (fRun.empty() || (direction - fMeasuredAlong).Mag() >= fTurnAllowed) {
            float allowed = std::numeric_limits<float>::max();
            for (size_t i = 0; i < fRun.size(); ++i) {
                const float runDistance = DistanceFromLine(fRun[i], origin, direction);
                if (runDistance > fRunReach[i])
                    return false;
                allowed = std::min(allowed, TurnAllowed(fRun[i] - origin, runDistance, fRunReach[i]));
            }
            fMeasuredAlong = direction;
            fTurnAllowed = allowed;
        }
        // Taken into the run by `Remove`, the candidate allows the chord it was measured against less the turn since.
        fCandidateTurn = TurnAllowed(At(candidate) - origin, distance, reach) - (direction - fMeasuredAlong).Mag();
        return true;
    }

    /// How far a unit direction may change before a point at `offset` from the origin, `distance` from the line along
    /// it, may lie farther than `reach` from the line; with room for the rounding of the distances.
    static float TurnAllowed(QK_Vector2 offset, float distance, float reach) {
        const float length = offset.Mag();
        const float rounding =
            16 * std::numeric_limits<float>::epsilon() * (length + std::fabs(offset.x) + std::fabs(offset.y));
        if (length + rounding < reach)
            return std::numeric_limits<float>::max();
        return length > 0 ? (reach - distance - rounding) / length : 0;
    }

    /// The last point kept before `candidate`.
    int Kept(int candidate) const { return fDeferred ? fKept : candidate - 1; }

    bool Remove(int position) {
        fCurve.GetPoint(Kept(position))->fPrevSelected = true;
        fCurve.GetPoint(position + 1)->fPrevSelected = true;
        fRun.push_back(At(position));
        fRunReach.push_back(Reach(position));
        fTurnAllowed = std::min(fTurnAllowed, fCandidateTurn);
        if (fDeferred) {
            fRemoved.push_back(position);
            return true;
        }
        const M_Curve* curve = &fCurve;
        fMesh.DeletePoint(fCurve.GetPointID(position));
        return fMesh.IsCurveValid(curve) >= 0;
    }

    bool RemoveNoted() {
        if (fRemoved.empty())
            return true;
        std::vector<float> allowed;
        auto removed = fRemoved.begin();
        for (int position = 0; position < CountOf(fAllowedDeviation); ++position) {
            if (removed != fRemoved.end() && *removed == position)
                ++removed;
            else
                allowed.push_back(fAllowedDeviation[position]);
        }
        fAllowedDeviation = std::move(allowed);
        fMesh.DeleteCurvePoints(fCurveID, fRemoved);
        return fMesh.IsCurveValid(&fCurve) >= 0;
    }

    /// The segment that replaces a run, from `segment` to the point `next`, may stray from its chord as far as the
    /// run's points did.
    void EndRun(int segment, int next) {
        if (fRun.empty())
            return;
        float farthest = 0;
        for (const QK_Vector2& removed : fRun)
            farthest = std::max(farthest, DistanceFromLine(removed, At(segment), Direction(segment, next)));
        fAllowedDeviation[segment] = farthest;
        fRun.clear();
        fRunReach.clear();
    }

    bool StraysTooFar(int segment) const {
        const BezierControls controls = fCurve.ControlPoints(segment, true);
        const QK_Vector2 chord = (controls[3] - controls[0]).Norm();
        for (int step = 1; step < kFitSteps; ++step) {
            const QK_Vector2 sample = QK_Math::BezierPoint(static_cast<float>(step) / kFitSteps, controls.data());
            if (DistanceFromLine(sample, controls[0], chord) > fAllowedDeviation[segment])
                return true;
        }
        return false;
    }

    /// Takes one step towards a corner, and says whether there is room for another.
    static bool Flatten(AnimVal& curvature) {
        const float reduced = curvature.GetValue(0) * kFlatteningStep;
        if (reduced <= 0 || !std::isfinite(reduced))
            return false;
        curvature.Clear(0);
        curvature.SetValue(0, std::max(PEAKED, reduced));
        curvature.SetCurFrame(curvature.CurFrame());  // The handles follow the cached value.
        return reduced >= PEAKED;
    }

    M_Mesh& fMesh;
    const std::function<float(const M_Point&)>& fReach;
    int fCurveID;
    M_Curve& fCurve;
    bool fDeferred;
    std::vector<float> fAllowedDeviation;  ///< For each segment.
    std::vector<QK_Vector2> fRun;          ///< The points removed since the last one that stayed.
    std::vector<float> fRunReach;          ///< How far from each of them the curve may pass.
    QK_Vector2 fMeasuredAlong;             ///< The direction of the chord that the run was last measured against.
    float fTurnAllowed = 0;                ///< How far the chord's direction may turn from it, the run staying near.
    float fCandidateTurn = 0;              ///< What the candidate last found near allows, from the same direction.
    std::vector<int> fRemoved;             ///< Positions noted for removal, ascending.
    int fKept = 0;
};

}  // namespace

void M_Mesh::SimplifyCurve(int curveID, float angle) {
    SimplifyCurveWithin(curveID, angle, {});
}

void M_Mesh::SimplifyCurveWithin(int curveID, float angle, const std::function<float(const M_Point&)>& reach) {
    if (!CheckIndexOf(fCurves, curveID, "M_Mesh:SimplifyCurve") || fCurves[curveID]->GetNumPoints() == 0)
        return;
    Simplifier simplifier(*this, curveID, reach);
    if (simplifier.RemoveStraightRuns(std::cos(angle)))
        simplifier.Refit();
}
