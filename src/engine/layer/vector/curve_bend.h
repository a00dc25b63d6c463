#pragma once

#include "base/math/qk_bbox.h"
#include "base/math/qk_matrix.h"

class M_Curve;
class M_Mesh;

/// Lays a layer's art along a curve: its width runs with the curve, and its height stands out from it.
class CurveBend {
public:
    CurveBend() = default;
    /// The matrices take the art and the curve into one space, that of the layer's parent.
    CurveBend(const M_Mesh& art, const QK_Matrix& artToParent, M_Curve& curve, const QK_Matrix& curveToParent);

    /// `following`, from 0 to 1, slides the art over the part of the curve that it leaves free.
    QK_Vector2 Bent(QK_Vector2 point, M_Curve& curve, float following) const;

private:
    QK_Matrix fToParent;
    QK_Matrix fFromParent;
    QK_Matrix fCurveToParent;
    QK_BBox fBox;      ///< Of the art, in the parent's space.
    float fSpan = 0;   ///< The fraction of the curve that the art covers.
    float fSlack = 0;  ///< The fraction over which it slides.
};
