/*
 * Brings angles into one turn, taking the remainder in double to keep precision.
 */
#include "base/math/numeric.h"

float WrapAnglePositive(float radians) {
    if (radians >= 0 && radians < kTwoPiF)
        return radians;
    if (!std::isfinite(radians))
        return 0;
    const double remainder = std::fmod(radians, kTwoPi);
    const float wrapped = static_cast<float>(remainder < 0 ? remainder + kTwoPi : remainder);
    // A tiny negative angle plus a full turn can round up to kTwoPiF itself, which lies outside
    // the range.
    return wrapped < kTwoPiF ? wrapped : 0;
}

float WrapAngleSigned(float radians) {
    if (std::fabs(radians) <= kPiF)
        return radians;
    // An angle of 4 gives about -2.283.
    return std::isfinite(radians) ? static_cast<float>(std::remainder(radians, kTwoPi)) : 0;
}
