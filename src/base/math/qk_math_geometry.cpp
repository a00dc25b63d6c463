/*
 * Works out curve tangents, corner cutting, line crossings and plane equations. Tangents come from
 * the difference of two nearby curve points, not from the derivative. Both crossing tests share
 * Intersect(), which reports how far along each line the crossing lies; only the segment test
 * looks at those fractions.
 */
#include <optional>

#include "base/math/qk_math.h"

namespace {

template <class Vector>
Vector Tangent(float t, const Vector* points) {
    constexpr float kStep = 0.005f;
    // Near the end the step goes backward, so that a t up to 1 is never sampled beyond 1.
    if (t >= 0.995f)
        return (QK_Math::BezierPoint(t, points) - QK_Math::BezierPoint(t - kStep, points)).Norm();
    return (QK_Math::BezierPoint(t + kStep, points) - QK_Math::BezierPoint(t, points)).Norm();
}

/// Where two lines cross, as a fraction of the way along each.
struct Crossing {
    float alongA;
    float alongB;
};

std::optional<Crossing> Intersect(QK_Vector2 a1, QK_Vector2 a2, QK_Vector2 b1, QK_Vector2 b2, QK_Vector2& point) {
    constexpr float kParallel = 1e-10f;
    const QK_Vector2 a = a2 - a1;
    const QK_Vector2 b = b2 - b1;
    const float denominator = a.Cross(b);
    // The cross product also vanishes when either line is given by two equal points.
    if (std::fabs(denominator) < kParallel)
        return std::nullopt;
    // For a from (0, 0) to (4, 0) and b from (1, -1) to (1, 1) the denominator is 8, which gives
    // alongA = 2 / 8 and alongB = 4 / 8, and the point (1, 0).
    const Crossing crossing{b.Cross(a1 - b1) / denominator, a.Cross(a1 - b1) / denominator};
    point = a1 + a * crossing.alongA;
    return crossing;
}

}  // namespace

QK_Vector2 QK_Math::BezierTangent(float t, const QK_Vector2* points) {
    return Tangent(t, points);
}

QK_Vector3 QK_Math::BezierTangent(float t, const QK_Vector3* points) {
    return Tangent(t, points);
}

void QK_Math::SubdivideCurve(int count, const QK_Vector2* in, QK_Vector2* out, float a, float b) {
    if (count < 2)
        return;
    *out++ = in[0];
    // The input is still read after output has been written, so `out` must not overlap `in`.
    for (int i = 1; i < count - 1; ++i) {
        *out++ = in[i] * b + in[i - 1] * a;
        *out++ = in[i] * b + in[i + 1] * a;
    }
    *out = in[count - 1];
}

void QK_Math::SubdividePolygon(int count, const QK_Vector2* in, QK_Vector2* out, float a, float b) {
    // Neighbours wrap round: the first corner's predecessor is the last point, and the last
    // corner's successor is the first.
    for (int i = 0; i < count; ++i) {
        *out++ = in[i] * b + in[PositiveModulo(i - 1, count)] * a;
        *out++ = in[i] * b + in[(i + 1) % count] * a;
    }
}

bool QK_Math::IntersectLines(QK_Vector2 a1, QK_Vector2 a2, QK_Vector2 b1, QK_Vector2 b2, QK_Vector2& out) {
    return Intersect(a1, a2, b1, b2, out).has_value();
}

bool QK_Math::IntersectLineSegments(QK_Vector2 a1, QK_Vector2 a2, QK_Vector2 b1, QK_Vector2 b2, QK_Vector2& out) {
    const auto crossing = Intersect(a1, a2, b1, b2, out);
    return crossing && crossing->alongA >= 0 && crossing->alongA <= 1 && crossing->alongB >= 0 && crossing->alongB <= 1;
}

bool QK_Math::ComputePlaneEquation(const QK_Vector3& p0, const QK_Vector3& p1, const QK_Vector3& p2, float& a, float& b,
                                   float& c, float& d) {
    QK_Vector3 normal = (p0 - p1).Cross(p2 - p1);
    // The cross product is as long as twice the triangle's area, so coincident points fail here as
    // well, before a to d are written.
    if (normal.Mag() < kEpsilon)
        return false;
    normal.NormMe();
    a = normal.x;
    b = normal.y;
    c = normal.z;
    // This makes p0 satisfy the equation; p1 and p2 follow, being at right angles to the normal
    // from p0.
    d = -normal.Dot(p0);
    return true;
}

bool QK_Math::PointOnPlaneSolveZ(float a, float b, float c, float d, float x, float y, float& z) {
    if (std::fabs(c) < kEpsilon)
        return false;
    z = -(a * x + b * y + d) / c;
    return true;
}
