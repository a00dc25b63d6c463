// Simplifying a curve: dropping the points of nearly straight runs, then flattening the segments that replace them.

#include <algorithm>
#include <cmath>
#include <functional>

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

    /// Whether the run, with the candidate added, lies near enough the chord that would replace it.
    bool StaysNear(int candidate) const {
        if (!fReach)
            return true;
        const QK_Vector2 origin = At(Kept(candidate));
        const QK_Vector2 direction = Direction(Kept(candidate), candidate + 1);
        if (DistanceFromLine(At(candidate), origin, direction) > Reach(candidate))
            return false;
        for (size_t i = 0; i < fRun.size(); ++i) {
            if (DistanceFromLine(fRun[i], origin, direction) > fRunReach[i])
                return false;
        }
        return true;
    }

    /// The last point kept before `candidate`.
    int Kept(int candidate) const { return fDeferred ? fKept : candidate - 1; }

    bool Remove(int position) {
        fCurve.GetPoint(Kept(position))->fPrevSelected = true;
        fCurve.GetPoint(position + 1)->fPrevSelected = true;
        fRun.push_back(At(position));
        fRunReach.push_back(Reach(position));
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
