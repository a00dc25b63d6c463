#pragma once

#include <array>

#include "base/math/qk_math.h"
#include "base/math/qk_rect.h"
#include "base/math/qk_vector2.h"

// The geometry of cubic Beziers that every renderer shares. A curve is four control points.

using BezierCurve = std::array<QK_Vector2, 4>;

inline BezierCurve ToCurve(const QK_Vector2* points) {
    return {points[0], points[1], points[2], points[3]};
}

inline BezierCurve Reversed(const BezierCurve& curve) {
    return {curve[3], curve[2], curve[1], curve[0]};
}

/// The parameter of an edge end that has no place on the noise curve.
constexpr float kNoCurveParameter = -1.0f;

/// How many equal parameter steps flatten a curve given in pixels: even, at least 2, at most `maxChords`.
int BezierChordCount(const QK_Vector2* points, float tolerance, int maxChords);

/// The pixels that the control points span, grown by `margin`.
QK_Rect BezierPixelBounds(const QK_Vector2* points, float margin = 0.0f);

/// The four arcs of an ellipse or a circle, joined end to start: left, top, right, bottom.
std::array<BezierCurve, 4> OvalArcs(const QK_Rect& bounds);
std::array<BezierCurve, 4> CircleArcs(QK_Vector2 center, float radius);

/// The corners of a rounded rectangle, clockwise from the top left. A side runs from each one's end to the next start.
std::array<BezierCurve, 4> RoundedRectCorners(const QK_Rect& bounds, int radius);

/// The parameter of step `index` out of `count`.
inline float StepParameter(int index, int count) {
    return static_cast<float>(index) / static_cast<float>(count);
}

/// Calls `chord(from, to, tFrom, tTo)` for each of `count` equal parameter steps. The ends of the curve are exact.
template <class Chord>
void ForEachChord(const QK_Vector2* points, int count, Chord&& chord) {
    QK_Vector2 from = points[0];
    for (int step = 1; step <= count; ++step) {
        const float t = StepParameter(step, count);
        const QK_Vector2 to = QK_Math::BezierPoint(t, points);
        chord(from, to, StepParameter(step - 1, count), t);
        from = to;
    }
}
