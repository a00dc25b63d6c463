#pragma once

// Constants and conversions shared by all geometry and colour code.

#include <climits>
#include <cmath>
#include <cstdint>

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2 * kPi;
inline constexpr float kPiF = static_cast<float>(kPi);
inline constexpr float kTwoPiF = static_cast<float>(kTwoPi);

/// Lengths and weights below this count as zero.
inline constexpr float kEpsilon = 1e-6f;

/// The integer part. Values beyond the range of int saturate, and NaN gives 0.
constexpr int TruncateToInt(double value) {
    if (value > INT_MIN && value < INT_MAX)
        return static_cast<int>(value);
    if (value >= INT_MAX)
        return INT_MAX;
    return value <= INT_MIN ? INT_MIN : 0;
}

/// Rounds half away from zero, saturating as TruncateToInt does.
constexpr int RoundToInt(double value) {
    return TruncateToInt(value > 0 ? value + 0.5 : value - 0.5);
}

inline int FloorToInt(double value) {
    return TruncateToInt(std::floor(value));
}

inline int CeilToInt(double value) {
    return TruncateToInt(std::ceil(value));
}

constexpr int SaturateToInt(int64_t value) {
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

constexpr uint8_t ClampToByte(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

constexpr uint8_t RoundToByte(double value) {
    return ClampToByte(RoundToInt(value));
}

/// The remainder in [0, modulus), for negative values too.
constexpr int PositiveModulo(int value, int modulus) {
    const int remainder = value % modulus;
    return remainder < 0 ? remainder + modulus : remainder;
}

// Angles are wrapped by remainder: adding turns in a loop would never end for a huge angle. An angle that is
// already in range comes back unchanged, and one that is not finite gives 0.

/// The same direction in [0, 2π).
float WrapAnglePositive(float radians);

/// The same direction in [-π, π].
float WrapAngleSigned(float radians);
