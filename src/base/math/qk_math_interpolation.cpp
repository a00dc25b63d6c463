#include <algorithm>

#include "base/math/qk_math.h"

namespace {

// Slightly less than 1.0f / 3; animations were made with both, each in its place.
constexpr float kRoughThird = 0.333333f;

float ClampBetween(float value, float a, float b) {
    return std::clamp(value, std::min(a, b), std::max(a, b));
}

float ValueBetweenKeys(float x, const QK_Vector2& from, float fromHandle, float toHandle, const QK_Vector2& to) {
    if (to.x == from.x)
        return from.y;
    return QK_Math::Bezier((x - from.x) / (to.x - from.x), from.y, fromHandle, toHandle, to.y);
}

/// How far a handle rises: along `chord`, which skips its key, unless the key's outer segment is flat.
float HandleRise(const QK_Vector2& outerSegment, const QK_Vector2& chord, float duration) {
    if (std::fabs(outerSegment.y) < kEpsilon)
        return outerSegment.y * (1.0f / 3);
    return chord.y / chord.x * (duration * kRoughThird);
}

/// A handle of Cerp: at right angles to the normal and pointing toward later times.
QK_Vector2 ForwardHandle(const QK_Vector2& normal, const QK_Vector2& otherNormal) {
    constexpr float kLength = 0.3333f;
    const QK_Vector2 usable = normal.Mag() < kEpsilon ? otherNormal.GetOrthogonal() : normal;
    const QK_Vector2 handle = usable.Norm().GetOrthogonal() * kLength;
    return handle.x < 0 ? -handle : handle;
}

}  // namespace

float QK_Math::SplineInterp(float x, const QK_Vector2& p0, const QK_Vector2& p1, const QK_Vector2& p2,
                            const QK_Vector2& p3) {
    constexpr float kFirstStep = 0.1f;
    constexpr float kFinestStep = 0.001f;

    float t = (x - p0.x) / (p3.x - p0.x);
    if (!(t >= kEpsilon))
        return p0.y;
    if (t > 0.999999f)
        return p3.y;

    // Walk until the curve's time passes x, then walk back in steps of half the size, and so on.
    const auto timeAt = [&](float at) { return Bezier(at, p0.x, p1.x, p2.x, p3.x); };
    float step = timeAt(t) > x ? -kFirstStep : kFirstStep;
    float previous = t;
    for (;;) {
        while (step > 0 ? t < 1.000001f && !(timeAt(t) > x) : t > -kEpsilon && !(timeAt(t) < x)) {
            previous = t;
            t += step;
        }
        step /= -2;
        if (std::fabs(step) < kFinestStep)
            return Bezier((t + previous) / 2, p0.y, p1.y, p2.y, p3.y);
        t += step;
    }
}

float QK_Math::SplineInterp4(float x, const QK_Vector2& p0, const QK_Vector2& p1, const QK_Vector2& p2,
                             const QK_Vector2& p3) {
    const QK_Vector2 segment = p2 - p1;
    const bool flat = std::fabs(segment.y) < kEpsilon;
    const float rise1 = HandleRise(flat ? segment : p1 - p0, p2 - p0, segment.x);
    const float rise2 = HandleRise(flat ? segment : p3 - p2, p3 - p1, segment.x);
    return ValueBetweenKeys(x, p1, ClampBetween(p1.y + rise1, p1.y, p2.y), ClampBetween(p2.y - rise2, p1.y, p2.y), p2);
}

float QK_Math::SplineInterp2(float x, const QK_Vector2& p0, const QK_Vector2& p1, const QK_Vector2& p2,
                             const QK_Vector2& p3) {
    const float length = (p2 - p1).Mag() * 0.3f;
    return ValueBetweenKeys(x, p1, p1.y + (p2 - p0).Norm().y * length, p2.y + (p1 - p3).Norm().y * length, p2);
}

float QK_Math::SplineInterp3(float x, const QK_Vector2& p0, const QK_Vector2& p1, const QK_Vector2& p2,
                             const QK_Vector2& p3) {
    const float length = (p2 - p1).Mag() * kRoughThird;
    const float handle1 = ClampBetween(p1.y + (p2 - p0).Norm().y * length, p1.y, p2.y);
    const float handle2 = ClampBetween(p2.y + (p1 - p3).Norm().y * length, p1.y, p2.y);
    return ValueBetweenKeys(x, p1, handle1, handle2, p2);
}

float QK_Math::Cerp(float x, float a, float b, const QK_Vector2& normalA, const QK_Vector2& normalB) {
    constexpr float kTolerance = 1e-4f;

    const QK_Vector2 start(0, a);
    const QK_Vector2 end(1, b);
    const QK_Vector2 points[] = {start, start + ForwardHandle(normalA, normalB), end - ForwardHandle(normalB, normalA),
                                 end};
    float t = 0.5f;
    QK_Vector2 point = BezierPoint(t, points);
    // The bound on the step ends the search for an x outside 0..1.
    for (float step = 0.25f; step > kEpsilon && !RealEqual(point.x, x, kTolerance); step /= 2) {
        t += point.x < x ? step : -step;
        point = BezierPoint(t, points);
    }
    return point.y;
}
