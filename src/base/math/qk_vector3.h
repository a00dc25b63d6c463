/*
 * Provides float arithmetic on three components, with results returned as new vectors. The
 * compound operators go through the plain ones, so each formula stands once. Length builds up in
 * the same way: Dot gives SquaredMag, which gives Mag, which Norm divides by. Operators that take
 * a QK_Vector2 work on x and y and leave z alone.
 */
#pragma once

#include "base/math/qk_axis.h"
#include "base/math/qk_vector2.h"

/// A point or direction in space.
class QK_Vector3 {
public:
    constexpr QK_Vector3() = default;
    constexpr QK_Vector3(float newX, float newY, float newZ) : x(newX), y(newY), z(newZ) {}
    // Explicit, so a plane vector never turns into a space vector unasked.
    constexpr explicit QK_Vector3(const QK_Vector2& xy, float newZ = 0) : x(xy.x), y(xy.y), z(newZ) {}

    constexpr void Set(float newX, float newY, float newZ) { *this = {newX, newY, newZ}; }
    constexpr void Set(const QK_Vector3& other) { *this = other; }
    constexpr QK_Vector2 XY() const { return {x, y}; }

    constexpr float Dot(const QK_Vector3& other) const { return x * other.x + y * other.y + z * other.z; }
    // Right-handed: x cross y is z. Swapping the operands flips the sign, and parallel vectors
    // give zero.
    constexpr QK_Vector3 Cross(const QK_Vector3& other) const {
        return {y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x};
    }
    // Components beyond about 1.8e19 overflow float when squared, and the result is infinity.
    constexpr float SquaredMag() const { return Dot(*this); }
    float Mag() const { return std::sqrt(SquaredMag()); }
    bool IsFinite() const { return XY().IsFinite() && std::isfinite(z); }

    /// A copy of unit length; (0, 0, 1) for a vector too short to have a direction.
    QK_Vector3 Norm() const {
        const float length = Mag();
        // (0, 3, 4) has length 5 and gives (0, 0.6, 0.8). A NaN length fails the comparison, so
        // NaN carries through to the result.
        return length < kEpsilon ? QK_Vector3(0, 0, 1) : *this / length;
    }
    void NormMe() { *this = Norm(); }

    /// Two unit vectors at right angles to this one and to each other.
    void GetOrthogonals(QK_Vector3* u, QK_Vector3* v) const;
    /// Turns by radians about X_AXIS, Y_AXIS or Z_AXIS; any other axis changes nothing.
    void Rotate(int axis, float angle);

    // Exact, with no tolerance: -0 equals 0, and a vector holding NaN does not equal even itself.
    constexpr bool operator==(const QK_Vector3&) const = default;
    constexpr QK_Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr QK_Vector3 operator+(const QK_Vector3& other) const { return {x + other.x, y + other.y, z + other.z}; }
    constexpr QK_Vector3 operator-(const QK_Vector3& other) const { return {x - other.x, y - other.y, z - other.z}; }
    constexpr QK_Vector3 operator+(const QK_Vector2& other) const { return {x + other.x, y + other.y, z}; }
    constexpr QK_Vector3 operator-(const QK_Vector2& other) const { return {x - other.x, y - other.y, z}; }
    constexpr QK_Vector3 operator*(float scale) const { return {x * scale, y * scale, z * scale}; }
    // There is no check for 0, which gives infinities or NaN.
    constexpr QK_Vector3 operator/(float divisor) const { return {x / divisor, y / divisor, z / divisor}; }
    constexpr QK_Vector3& operator+=(const QK_Vector3& other) { return *this = *this + other; }
    constexpr QK_Vector3& operator-=(const QK_Vector3& other) { return *this = *this - other; }
    constexpr QK_Vector3& operator+=(const QK_Vector2& other) { return *this = *this + other; }
    constexpr QK_Vector3& operator-=(const QK_Vector2& other) { return *this = *this - other; }
    constexpr QK_Vector3& operator*=(float scale) { return *this = *this * scale; }
    // The divisor is a copy, so `v /= v.x` divides all three by the old x: (2, 4, 6) becomes (1,
    // 2, 3).
    constexpr QK_Vector3& operator/=(float divisor) { return *this = *this / divisor; }

    friend constexpr QK_Vector3 operator*(float scale, const QK_Vector3& v) { return v * scale; }
    /// Divides the vector by the scalar, whichever is written first.
    friend constexpr QK_Vector3 operator/(float divisor, const QK_Vector3& v) { return v / divisor; }

    float x = 0;
    float y = 0;
    float z = 0;
};
