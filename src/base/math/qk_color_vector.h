#pragma once

#include "base/math/numeric.h"
#include "base/math/rgb_color.h"

/// A colour in floats, nominally 0 to 1, for animating and mixing. The default is opaque white.
/// Arithmetic works on red, green and blue, and keeps the alpha of the left operand.
class QK_ColorVector {
public:
    constexpr QK_ColorVector() = default;
    constexpr QK_ColorVector(float red, float green, float blue, float alpha = 1)
        : r(red), g(green), b(blue), a(alpha) {}
    constexpr QK_ColorVector(rgb_color c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

    constexpr void Set(float red, float green, float blue, float alpha = 1) { *this = {red, green, blue, alpha}; }
    constexpr void Set(rgb_color color) { *this = color; }
    constexpr void Set(const QK_ColorVector& other) { *this = other; }

    constexpr float SquaredMag() const { return r * r + g * g + b * b; }
    float Mag() const { return std::sqrt(SquaredMag()); }
    /// Clamps all four channels to [0, 1].
    constexpr void Normalize() { Set(ClampToUnit(r), ClampToUnit(g), ClampToUnit(b), ClampToUnit(a)); }
    constexpr void Invert() { Set(1 - r, 1 - g, 1 - b, a); }

    constexpr bool IsBlack() const { return r < kEpsilon && g < kEpsilon && b < kEpsilon; }
    constexpr bool IsWhite() const { return r > kNearlyOne && g > kNearlyOne && b > kNearlyOne; }
    constexpr bool IsOpaque() const { return a > kNearlyOne; }
    constexpr bool IsTransparent() const { return a < kEpsilon; }

    /// Each channel as RoundToByte(channel * 255) gives it: NaN and values at or below 0 give 0, those from 254.5/255
    /// up give 255.
    constexpr rgb_color AsColorStruct() const { return {ByteOf(r), ByteOf(g), ByteOf(b), ByteOf(a)}; }
    constexpr operator rgb_color() const { return AsColorStruct(); }
    /// The index in the system palette.
    uint8_t As8bitColor() const;
    constexpr uint16_t As15bitColor() const { return PackPixel15(AsColorStruct()); }
    constexpr uint16_t As16bitColor() const { return PackPixel16(AsColorStruct()); }
    constexpr uint32_t As32bitColor() const { return PackPixel32(AsColorStruct()); }

    constexpr bool operator==(const QK_ColorVector&) const = default;
    constexpr QK_ColorVector operator+(const QK_ColorVector& c) const { return {r + c.r, g + c.g, b + c.b, a}; }
    constexpr QK_ColorVector operator-(const QK_ColorVector& c) const { return {r - c.r, g - c.g, b - c.b, a}; }
    constexpr QK_ColorVector operator*(const QK_ColorVector& c) const { return {r * c.r, g * c.g, b * c.b, a}; }
    constexpr QK_ColorVector operator*(float scale) const { return {r * scale, g * scale, b * scale, a}; }
    constexpr QK_ColorVector operator/(float divisor) const { return {r / divisor, g / divisor, b / divisor, a}; }
    constexpr QK_ColorVector& operator+=(const QK_ColorVector& c) { return *this = *this + c; }
    constexpr QK_ColorVector& operator-=(const QK_ColorVector& c) { return *this = *this - c; }
    constexpr QK_ColorVector& operator*=(const QK_ColorVector& c) { return *this = *this * c; }
    constexpr QK_ColorVector& operator*=(float scale) { return *this = *this * scale; }
    constexpr QK_ColorVector& operator/=(float divisor) { return *this = *this / divisor; }

    friend constexpr QK_ColorVector operator*(float scale, const QK_ColorVector& c) { return c * scale; }
    /// Divides the colour by the scalar, whichever is written first.
    friend constexpr QK_ColorVector operator/(float divisor, const QK_ColorVector& c) { return c / divisor; }

    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

private:
    static constexpr float kNearlyOne = 0.999999f;

    /// RoundToByte(channel * 255), the same byte for every float, without the saturating steps that a byte does not
    /// need: every colour channel makes its colour at every frame.
    static constexpr uint8_t ByteOf(float channel) {
        const double scaled = channel * 255;                   // the product of floats, as RoundToByte is given it
        const double rounded = scaled > 0 ? scaled + 0.5 : 0;  // NaN too gives 0
        return static_cast<uint8_t>(static_cast<int>(rounded < 255 ? rounded : 255));
    }

    static constexpr float ClampToUnit(float value) { return value < 0 ? 0 : value > 1 ? 1 : value; }
};
