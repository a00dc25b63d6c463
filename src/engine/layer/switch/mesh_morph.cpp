/*
 * Blends one mesh into another in place, walking both in step so that points pair up by id and
 * curvatures by a point's curve memberships.
 */
#include "engine/layer/switch/mesh_morph.h"

#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_point.h"

namespace {

AnimVal* CurvatureAt(const M_Point& point, int membership) {
    int position = 0;
    M_Curve* curve = point.GetCurve(membership, &position);
    return curve ? curve->GetCurvature(position) : nullptr;
}

}  // namespace

void MorphMesh(M_Mesh& mesh, const M_Mesh& toward, float fraction) {
    if (mesh.GetNumPoints() != toward.GetNumPoints())
        return;
    for (int id = 0; id < mesh.GetNumPoints(); ++id) {
        M_Point& point = *mesh.GetPoint(id);
        const M_Point& goal = *toward.GetPoint(id);
        // The step starts from the current value, so calls accumulate: from 0 toward 10 at 0.5
        // gives 5, then 7.5.
        point.fPos += (goal.fPos - point.fPos) * fraction;
        // Memberships cannot be paired here, so the point moves but keeps its curvatures.
        if (point.GetNumCurves() != goal.GetNumCurves())
            continue;
        for (int membership = 0; membership < point.GetNumCurves(); ++membership) {
            AnimVal* curvature = CurvatureAt(point, membership);
            const AnimVal* goalCurvature = CurvatureAt(goal, membership);
            if (curvature && goalCurvature)
                curvature->value += (goalCurvature->value - curvature->value) * fraction;
        }
    }
}
