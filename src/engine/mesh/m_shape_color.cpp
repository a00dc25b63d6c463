// The colours of shapes whose points carry colours of their own.

#include <algorithm>

#include "base/math/qk_bbox.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/mesh_support.h"

namespace {

/// The shape's own colour, unless it leaves that to a document style; the second such style wins over the first.
rgb_color EffectiveColor(const M_Shape& shape, bool M_Style::*defines, AnimColor M_Style::*color) {
    const M_Style* source = &shape.fMyStyle;
    for (const M_Style* inherited : {shape.fInheritedStyle, shape.fInheritedStyle2}) {
        if (inherited && inherited->*defines && !(shape.fMyStyle.*defines))
            source = inherited;
    }
    return (source->*color).value;
}

/// The mean of the width and height of the box around the shape's points.
float MeanExtent(const M_Shape& shape) {
    QK_BBox box;
    for (int i = 0; i < shape.GetNumPoints(); ++i)
        box.AccumulatePoint(shape.fMesh->GetPoint(shape.GetPoint(i))->fPos);
    return (box.Extent().x + box.Extent().y) * 0.5f;
}

}  // namespace

bool M_Shape::HasPointColors() const {
    return GetNumPoints() > 0 &&
           std::ranges::any_of(fCachedPoints, [&](int pointID) { return fMesh->GetPoint(pointID)->fColored; });
}

rgb_color M_Shape::ColorAtPoint(QK_Vector2 position) const {
    const rgb_color base = fHasFill ? EffectiveColor(*this, &M_Style::fDefineFillCol, &M_Style::fFillCol)
                                    : EffectiveColor(*this, &M_Style::fDefineLineCol, &M_Style::fLineCol);
    if (!fMesh || fEdges.size() < 2)
        return base;

    const float extent = MeanExtent(*this);
    QK_ColorVector sum(0, 0, 0, 0);
    float totalWeight = 0;
    for (const ShapeEdge& edge : fEdges) {
        const M_Curve* curve = CurveOf(edge);
        if (!curve)
            continue;
        rgb_color color = base;
        float strength = 0;
        const QK_Vector2 foot = curve->ClosestColorOnSegment(edge.segment, position, color, strength, base);
        if (strength < kEpsilon)
            continue;
        const float distance = (position - foot).Mag() / extent;
        const float weight = strength / (distance * distance * distance * distance * 100 + 0.001f);
        sum = MixColors(sum, 1, color, weight);
        totalWeight += weight;
    }
    return totalWeight > 0 ? MixColors(sum, 1 / totalWeight, sum, 0).AsColorStruct() : base;
}
