// What follows from where a shape's edges lie: bounds, effect handles and concavity.

#include "base/math/qk_bbox.h"
#include "engine/mesh/bezier_samples.h"
#include "engine/mesh/m_shape.h"
#include "engine/mesh/mesh_support.h"

namespace {

/// The size that effects assume for a shape without extent.
constexpr float kPointlikeSize = 0.001f;

// Folds samples along every edge's Bezier into one box, so the bounds follow the drawn curve and
// not its handles, which may lie farther out. `controlsOf` alone decides which control points are
// sampled, and so for which frame. Edges whose curve is not found add nothing.
template <class ControlsOf>
void SampleBounds(const M_Shape& shape, QK_Vector2* min, QK_Vector2* max, ControlsOf controlsOf) {
    QK_BBox box;
    for (const ShapeEdge& edge : shape.Edges()) {
        if (const M_Curve* curve = shape.CurveOf(edge))
            ForEachBezierSample(controlsOf(*curve, edge.segment), [&](QK_Vector2 at) { box.AccumulatePoint(at); });
    }
    *min = box.fMin.XY();
    *max = box.fMax.XY();
}

/// The first edge's four control points, then the last three of each later edge.
std::vector<QK_Vector2> ControlPolygon(const M_Shape& shape) {
    std::vector<QK_Vector2> polygon;
    for (const ShapeEdge& edge : shape.Edges()) {
        if (const M_Curve* curve = shape.CurveOf(edge)) {
            const BezierControls controls = curve->ControlPoints(edge.segment, false);
            // A later edge leaves out its first control point, the joint that the edge before
            // already added, so two edges give 4 + 3 = 7 points with the joint at index 3.
            polygon.insert(polygon.end(), controls.begin() + (polygon.empty() ? 0 : 1), controls.end());
        }
    }
    return polygon;
}

}  // namespace

bool M_Shape::IsConcave() const {
    if (!fWellFormed)
        return false;
    // The turn at the first joint is often rounding noise, so it may not decide which way the shape turns.
    constexpr int kAfterFirstJoint = 4;
    const std::vector<QK_Vector2> polygon = ControlPolygon(*this);
    float direction = 0;
    for (int i = 2; i < CountOf(polygon); ++i) {
        const QK_Vector2 step = polygon[i] - polygon[i - 1];
        const QK_Vector2 previous = polygon[i - 1] - polygon[i - 2];
        const float turn = step.Cross(previous);
        // The product is 0 on straight stretches and while no direction is known, so only a real
        // turn against the first one counts.
        if (direction * turn < 0)
            return true;
        // At `i` = 4 the turn is the one at `polygon[3]`. With straight edges and handles along
        // them, the next corner, at `i` = 7, sets the direction instead.
        if (direction == 0 && turn != 0 && i != kAfterFirstJoint)
            direction = turn > 0 ? 1 : -1;
    }
    return false;
}

void M_Shape::ShapeBounds(QK_Vector2* min, QK_Vector2* max) const {
    SampleBounds(*this, min, max,
                 [](const M_Curve& curve, int segment) { return curve.ControlPoints(segment, false); });
}

void M_Shape::ShapeBounds(QK_Vector2* min, QK_Vector2* max, int frame) const {
    SampleBounds(*this, min, max, [&](const M_Curve& curve, int segment) {
        return curve.ControlPointsUntransformed(segment, frame, false);
    });
}

QK_Vector2 M_Shape::ShapeCenter() const {
    QK_Vector2 min;
    QK_Vector2 max;
    ShapeBounds(&min, &max, 0);
    return (min + max) * 0.5f;
}

// Takes in the handles too, so it can be larger than the bounds at frame 0. Both effect handles
// start from its centre.
QK_BBox M_Shape::RestControlBox() const {
    QK_BBox box;
    for (const ShapeEdge& edge : fEdges) {
        if (const M_Curve* curve = CurveOf(edge)) {
            for (const QK_Vector2& control : curve->ControlPointsUntransformed(edge.segment, 0, false))
                box.AccumulatePoint(control);
        }
    }
    return box;
}

QK_Vector2 M_Shape::EffectHandle1() const {
    return RestControlBox().Center2D() + fEffectOffset.value;
}

QK_Vector2 M_Shape::EffectHandle2() const {
    const QK_BBox box = RestControlBox();
    const float extent = box.MaxDimension2D();
    // Keeps an arm under a shape of a single point: at scale 1 it is 0.0005 long.
    const float size = extent > kEpsilon ? extent : kPointlikeSize;
    QK_Vector2 arm(0, size * fEffectScale.value * 0.5f);
    // Turned while it still starts at the origin; after the centre is added, the rotation would
    // swing the whole position.
    arm.Rotate(fEffectRotation.value);
    return arm + box.Center2D() + fEffectOffset.value;
}
