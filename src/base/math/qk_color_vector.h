#pragma once

#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/math/numeric.h"
#include "base/math/rgb_color.h"

namespace color_bytes {

/// RoundToByte(channel * 255), the same byte for every float, without the saturating steps that a byte does not
/// need: every colour channel makes its colour at every frame.
constexpr uint8_t Of(float channel) {
    const double scaled = channel * 255;                   // the product of floats, as RoundToByte is given it
    const double rounded = scaled > 0 ? scaled + 0.5 : 0;  // NaN too gives 0
    return static_cast<uint8_t>(static_cast<int>(rounded < 255 ? rounded : 255));
}

/// Of() for four channels at once, without its branches where the processor allows: max(x, 0) gives 0 for NaN as
/// the comparison does, and 0 + 0.5 truncates to 0.
inline rgb_color OfFour(float red, float green, float blue, float alpha) {
#ifdef __SSE2__
    const __m128 scaled = _mm_mul_ps(_mm_setr_ps(red, green, blue, alpha), _mm_set1_ps(255));
    const auto rounded = [](__m128d wide) {
        const __m128d positive = _mm_max_pd(wide, _mm_setzero_pd());
        return _mm_cvttpd_epi32(_mm_min_pd(_mm_add_pd(positive, _mm_set1_pd(0.5)), _mm_set1_pd(255)));
    };
    const __m128i low = rounded(_mm_cvtps_pd(scaled));
    const __m128i high = rounded(_mm_cvtps_pd(_mm_movehl_ps(scaled, scaled)));
    const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(low, high), _mm_setzero_si128());
    const auto packed = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    return {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed >> 16),
            static_cast<uint8_t>(packed >> 24)};
#else
    return {Of(red), Of(green), Of(blue), Of(alpha)};
#endif
}

}  // namespace color_bytes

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
    constexpr rgb_color AsColorStruct() const {
        using namespace color_bytes;
        return std::is_constant_evaluated() ? rgb_color{Of(r), Of(g), Of(b), Of(a)} : OfFour(r, g, b, a);
    }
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

    static constexpr float ClampToUnit(float value) { return value < 0 ? 0 : value > 1 ? 1 : value; }
};
