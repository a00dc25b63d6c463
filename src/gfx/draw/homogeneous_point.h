#pragma once

#include <algorithm>
#include <array>

#include "base/math/qk_vector2.h"
#include "gfx/draw/bezier_geometry.h"

/// A transformed point before the perspective division.
struct HomogeneousPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    HomogeneousPoint operator+(const HomogeneousPoint& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    HomogeneousPoint operator*(float s) const { return {x * s, y * s, z * s, w * s}; }

    /// The distance from the viewer plane; negative behind it.
    float Depth() const { return w - z; }
    bool IsInFront() const { return Depth() >= 0.0f; }

    /// The position in target pixels; not finite when w is 0.
    QK_Vector2 Projected() const { return {x / w, y / w}; }
};

using HomogeneousCurve = std::array<HomogeneousPoint, 4>;

inline BezierCurve Projected(const HomogeneousCurve& curve) {
    return {curve[0].Projected(), curve[1].Projected(), curve[2].Projected(), curve[3].Projected()};
}

inline float SmallestW(const HomogeneousCurve& curve) {
    return std::min({curve[0].w, curve[1].w, curve[2].w, curve[3].w});
}

/// Moves the end of a segment that lies behind the viewer plane onto it. False when both ends lie behind.
inline bool CutAtViewerPlane(HomogeneousPoint& a, HomogeneousPoint& b) {
    if (a.IsInFront() == b.IsInFront())
        return a.IsInFront();
    const float t = a.Depth() / (a.Depth() - b.Depth());
    const HomogeneousPoint crossing = a * (1.0f - t) + b * t;
    (a.IsInFront() ? b : a) = crossing;
    return true;
}

/// Calls `step(index, from, to)` for each of `count` equal parameter steps of the curve, hidden ones included.
template <class Step>
void ForEachHomogeneousStep(const HomogeneousCurve& curve, int count, Step&& step) {
    HomogeneousPoint from = curve[0];
    for (int index = 0; index < count; ++index) {
        const float t = StepParameter(index + 1, count);
        const HomogeneousPoint to = QK_Math::Bezier(t, curve[0], curve[1], curve[2], curve[3]);
        step(index, from, to);
        from = to;
    }
}
