#pragma once

#include "base/math/qk_vector3.h"

/// Interpolation, noise, Bezier curves and small geometry. Everything here is safe to call from any thread.
class QK_Math {
public:
    QK_Math() = delete;

    // Interpolation. Nothing clamps t. Keys are points (time, value).

    static constexpr float Lerp(float t, float a, float b) { return a + (b - a) * t; }
    /// The smooth step from a to b.
    static constexpr float Slerp(float t, float a, float b) { return Lerp(3 * t * t - 2 * t * t * t, a, b); }
    /// The value of the Bezier curve with these control points where its time is x.
    static float SplineInterp(float x, const QK_Vector2& p0, const QK_Vector2& p1, const QK_Vector2& p2,
                              const QK_Vector2& p3);
    /// Smooth between the keys p1 and p2, whose neighbours are p0 and p3; never overshoots their values.
    static float SplineInterp4(float x, const QK_Vector2& p0, const QK_Vector2& p1, const QK_Vector2& p2,
                               const QK_Vector2& p3);
    /// Like SplineInterp4, with handles 0.3 times as long as the segment; may overshoot.
    static float SplineInterp2(float x, const QK_Vector2& p0, const QK_Vector2& p1, const QK_Vector2& p2,
                               const QK_Vector2& p3);
    /// Like SplineInterp4, with handles a third as long as the segment.
    static float SplineInterp3(float x, const QK_Vector2& p0, const QK_Vector2& p1, const QK_Vector2& p2,
                               const QK_Vector2& p3);
    /// A cubic from (0, a) to (1, b) that has the given normals at its ends.
    static float Cerp(float x, float a, float b, const QK_Vector2& normalA, const QK_Vector2& normalB);

    // Value noise: the same in every run, repeating every 32 / frequency units.

    /// Within ±amplitude.
    static float Noise(QK_Vector3 p, float amplitude, float frequency);
    /// The sum of |Noise| over ever coarser and weaker octaves.
    static float Turbulence(const QK_Vector3& p, float amplitude, float frequency);
    static QK_Vector3 NoiseVector(QK_Vector3 p, float amplitude, float frequency);
    static QK_Vector3 TurbulenceVector(QK_Vector3 p, float amplitude, float frequency);
    static QK_Vector2 NoiseVector2D(const QK_Vector2& p, float amplitude, float frequency, int seed);
    /// Shifted by half the amplitude, to lie about zero.
    static QK_Vector2 TurbulenceVector2D(const QK_Vector2& p, float amplitude, float frequency, int seed);

    static bool RealEqual(float a, float b, float tolerance = kEpsilon) { return std::fabs(a - b) < tolerance; }
    /// -1 when the sine of the angle is negative, else 1.
    static int AngleSign(float angle) { return static_cast<float>(std::sin(double{angle})) < 0 ? -1 : 1; }

    // Cubic Bezier curves; `points` are the four control points.

    template <class T>
    static constexpr T Bezier(float t, const T& p0, const T& p1, const T& p2, const T& p3) {
        const float s = 1 - t;
        return p0 * (s * s * s) + p1 * (3 * t * s * s) + p2 * (3 * t * t * s) + p3 * (t * t * t);
    }
    static QK_Vector2 BezierPoint(float t, const QK_Vector2* points) {
        return Bezier(t, points[0], points[1], points[2], points[3]);
    }
    static QK_Vector3 BezierPoint(float t, const QK_Vector3* points) {
        return Bezier(t, points[0], points[1], points[2], points[3]);
    }
    /// Of unit length.
    static QK_Vector2 BezierTangent(float t, const QK_Vector2* points);
    static QK_Vector3 BezierTangent(float t, const QK_Vector3* points);

    // An arc-length table behind an untyped handle. Owners can hold a QKi_SpacingData (curve_spacing.h) instead.
    static void* ComputeCurveSpacing(int steps, const QK_Vector2* points);
    static float CurveLength(const void* table);
    static float BezierDistanceToTVal(float distance, const QK_Vector2* points, const void* table);
    static void FreeCurveSpacing(void* table);

    // Corner cutting: a corner becomes the two points corner · b + neighbour · a.

    /// Keeps both ends; writes 2 · count - 2 points.
    static void SubdivideCurve(int count, const QK_Vector2* in, QK_Vector2* out, float a, float b);
    /// Writes 2 · count points.
    static void SubdividePolygon(int count, const QK_Vector2* in, QK_Vector2* out, float a, float b);

    /// False, with `out` untouched, for parallel lines.
    static bool IntersectLines(QK_Vector2 a1, QK_Vector2 a2, QK_Vector2 b1, QK_Vector2 b2, QK_Vector2& out);
    /// Writes `out` as IntersectLines does, but is true only when the crossing lies on both segments.
    static bool IntersectLineSegments(QK_Vector2 a1, QK_Vector2 a2, QK_Vector2 b1, QK_Vector2 b2, QK_Vector2& out);
    /// The plane a·x + b·y + c·z + d = 0, with a unit normal; false for points in a line.
    static bool ComputePlaneEquation(const QK_Vector3& p0, const QK_Vector3& p1, const QK_Vector3& p2, float& a,
                                     float& b, float& c, float& d);
    /// False for a plane parallel to the z axis.
    static bool PointOnPlaneSolveZ(float a, float b, float c, float d, float x, float y, float& z);
};
