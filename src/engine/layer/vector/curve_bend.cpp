/*
 * Measures a layer's art against a curve once, in the constructor, and from that moves single
 * points onto the curve in Bent, so art whose extent changes needs a new CurveBend.
 */
#include "engine/layer/vector/curve_bend.h"

#include "engine/mesh/m_mesh.h"

CurveBend::CurveBend(const M_Mesh& art, const QK_Matrix& artToParent, M_Curve& curve, const QK_Matrix& curveToParent)
    : fToParent(artToParent), fFromParent(artToParent.Inverse()), fCurveToParent(curveToParent) {
    for (const auto& point : art.Points())
        fBox.AccumulatePoint(fToParent.Transformed(QK_Vector3(point->fPos)));
    if (fBox.IsEmpty())
        fBox.AccumulatePoint(QK_Vector3());

    const float width = fBox.Extent().x;
    const float length = curve.CurveLength();
    // Art wider than the curve covers all of it and cannot slide, as fSlack stays 0. Width 1 on an
    // open curve of length 4 gives a span of 0.25 and a slack of 0.75.
    if (width > length || length <= 0) {
        fSpan = 1;
    } else {
        fSpan = width / length;
        fSlack = curve.fClosed ? 1 : (length - width) / length;
    }
}

QK_Vector2 CurveBend::Bent(QK_Vector2 point, M_Curve& curve, float following) const {
    const QK_Vector3 placed = fToParent.Transformed(QK_Vector3(point));
    const float width = fBox.Extent().x;
    float along = (width > 0 ? (placed.x - fBox.fMin.x) * fSpan / width : 0) + following * fSlack;
    // Wraps round a closed curve: 1.25 becomes 0.25, and -0.25 becomes 0.75.
    if (curve.fClosed && (along < 0 || along > 1))
        along -= std::trunc(along) - (along < 0 ? 1 : 0);

    const QK_Vector2 onCurve = curve.GetPercentLocation(along, false);
    const QK_Vector2 base = fCurveToParent.Transformed(onCurve);
    // Taking the difference of two transformed points cancels the matrix's translation and leaves
    // a direction.
    const QK_Vector2 ahead = fCurveToParent.Transformed(onCurve + curve.GetPercentTangent(along, false));
    const QK_Vector2 bent = base + (ahead - base).GetOrthogonal().Norm() * (placed.y - fBox.Center().y);
    return fFromParent.Transformed(QK_Vector3(bent.x, bent.y, placed.z)).XY();
}
