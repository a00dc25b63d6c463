#pragma once

#include "base/math/numeric.h"

/// A point or direction in the plane.
class QK_Vector2 {
public:
    constexpr QK_Vector2() = default;
    constexpr QK_Vector2(float newX, float newY) : x(newX), y(newY) {}

    constexpr void Set(float newX, float newY) { *this = {newX, newY}; }
    constexpr void Set(const QK_Vector2& other) { *this = other; }

    constexpr float Dot(const QK_Vector2& other) const { return x * other.x + y * other.y; }
    /// The z of the cross product: positive when `other` lies counter-clockwise of this vector, with y up.
    constexpr float Cross(const QK_Vector2& other) const { return x * other.y - y * other.x; }
    constexpr float SquaredMag() const { return Dot(*this); }
    float Mag() const { return std::sqrt(SquaredMag()); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y); }

    /// A copy of unit length; (0, 1) for a vector too short to have a direction.
    QK_Vector2 Norm() const {
        const float length = Mag();
        return length < kEpsilon ? QK_Vector2(0, 1) : *this / length;
    }
    void NormMe() { *this = Norm(); }

    /// A quarter turn counter-clockwise, with y up.
    constexpr QK_Vector2 GetOrthogonal() const { return {-y, x}; }
    /// Radians, counter-clockwise with y up.
    void Rotate(float angle) {
        const float cosine = static_cast<float>(std::cos(double{angle}));
        const float sine = static_cast<float>(std::sin(double{angle}));
        Set(cosine * x - sine * y, sine * x + cosine * y);
    }

    constexpr bool operator==(const QK_Vector2&) const = default;
    constexpr QK_Vector2 operator-() const { return {-x, -y}; }
    constexpr QK_Vector2 operator+(const QK_Vector2& other) const { return {x + other.x, y + other.y}; }
    constexpr QK_Vector2 operator-(const QK_Vector2& other) const { return {x - other.x, y - other.y}; }
    constexpr QK_Vector2 operator*(float scale) const { return {x * scale, y * scale}; }
    constexpr QK_Vector2 operator/(float divisor) const { return {x / divisor, y / divisor}; }
    constexpr QK_Vector2& operator+=(const QK_Vector2& other) { return *this = *this + other; }
    constexpr QK_Vector2& operator-=(const QK_Vector2& other) { return *this = *this - other; }
    constexpr QK_Vector2& operator*=(float scale) { return *this = *this * scale; }
    constexpr QK_Vector2& operator/=(float divisor) { return *this = *this / divisor; }

    friend constexpr QK_Vector2 operator*(float scale, const QK_Vector2& v) { return v * scale; }
    /// Divides the vector by the scalar, whichever is written first.
    friend constexpr QK_Vector2 operator/(float divisor, const QK_Vector2& v) { return v / divisor; }

    float x = 0;
    float y = 0;
};
