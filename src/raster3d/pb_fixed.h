#pragma once

#include <cstdint>

// Fixed-point conversions of the rasterizer. Every float that becomes a fixed-point value goes through
// PB_FloatToFixed, so that no conversion is undefined, whatever a vertex holds.

/// The value truncated toward zero, or -2147483648 when it is NaN or lies outside the int32 range.
inline int32_t PB_FloatToFixed(float value) {
    // Both bounds are exact in float, and every float between them truncates into range.
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

/// The value truncated toward zero and wrapped into 32 bits, as the plane arithmetic wraps; INT32_MIN when it is NaN
/// or so large that its units are lost. Equal to PB_FloatToFixed inside the int32 range.
inline int32_t PB_FloatToFixedWrapped(float value) {
    if (!(value >= -0x1p62f && value < 0x1p62f))
        return INT32_MIN;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value))));
}

/// The value truncated toward zero and held to the int32 range, and 0 for NaN: for positions and amounts, where a
/// value past the range means "as far as it goes".
inline int32_t PB_FloatToIntSaturated(float value) {
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

/// Arithmetic that wraps, as the scanners' plane and edge steps do: sums and products in uint32_t.
inline int32_t PB_WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t PB_WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t PB_WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
