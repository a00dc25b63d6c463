/*
 * Converts 8-bit colours between RGB and hue, saturation and lightness, and blends or matches
 * single colours. Rgb2Hsv scales the bytes to the range 0 to 1 and takes the hue from
 * HueInSextants; Hsv2Rgb finds the highest and lowest channel and lets ColorOfHue place them. Both
 * return early for the inputs that would make their helper divide by zero.
 */
#include "gfx/image/qk_color_ops.h"

#include <algorithm>

#include "base/math/qk_color_vector.h"
#include "gfx/image/qk_palette.h"

namespace {

constexpr float kByteToUnit = 0.003921569f;

/// From 0 to 6, one unit for each sixth of the colour wheel. The colour is not a grey.
float HueInSextants(float r, float g, float b) {
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    const auto shortfall = [&](float channel) { return (high - channel) / (high - low); };
    // Pure green gives 2, blue 4, and red 6 rather than 0. Comparing floats for equality is exact
    // here, since high and low are copies of the channels.
    if (r == high)
        return g == low ? 5 + shortfall(b) : 1 - shortfall(g);
    if (g == high)
        return b == low ? 1 + shortfall(r) : 3 - shortfall(b);
    return r == low ? 3 + shortfall(g) : 5 - shortfall(r);
}

QK_ColorVector ColorOfHue(float sextants, float low, float high) {
    const int sextant = static_cast<int>(sextants);
    // Needs high above 0, which Hsv2Rgb ensures. With low 0, high 1 and 2.25 sextants, step is
    // 0.25 and case 2 gives (0, 1, 0.25).
    const float step = (high - low) / high * high * (sextants - static_cast<float>(sextant));
    const float rising = low + step;
    const float falling = high - step;
    switch (sextant) {
        case 0: return {high, rising, low};
        case 1: return {falling, high, low};
        case 2: return {low, high, rising};
        case 3: return {low, falling, high};
        case 4: return {rising, low, high};
        default: return {high, low, falling};
    }
}

}  // namespace

rgb_color QK_ColorOps::BlendColors(float t, rgb_color c1, rgb_color c2) {
    return QK_ColorVector(c1) * (1 - t) + QK_ColorVector(c2) * t;
}

uint8_t QK_ColorOps::PackColor8(const rgb_color& color) {
    return QK_Palette::SystemPalette()->IndexFromColor(color.r, color.g, color.b);
}

hsv_color QK_ColorOps::Rgb2Hsv(const rgb_color& color) {
    // Greys have no hue: high - low would be 0, and for white the divisor of the saturation as
    // well.
    if (color.r == color.g && color.g == color.b)
        return {0, 0, color.r, color.a};

    const float r = color.r * kByteToUnit;
    const float g = color.g * kByteToUnit;
    const float b = color.b * kByteToUnit;
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    const float lightness = (high + low) * 0.5f;
    const float saturation = (high - low) / (lightness < 0.5f ? high + low : 2 - high - low);
    const uint8_t hue = RoundToByte(HueInSextants(r, g, b) / 6 * 255);
    // Hue is a circle, so 255 is folded onto 0. Pure red arrives here as 6 sextants, which scale
    // to 255.
    return HsvColor(hue == 255 ? 0 : hue, RoundToByte(saturation * 255), RoundToByte(lightness * 255), color.a);
}

rgb_color QK_ColorOps::Hsv2Rgb(const hsv_color& color) {
    if (color.v == 0 || color.v == 255)
        return {color.v, color.v, color.v, color.a};

    const float lightness = color.v * kByteToUnit;
    const float saturation = color.s * kByteToUnit;
    // Undoes the saturation formula of Rgb2Hsv. Lightness is the mean of high and low, so low is 2
    // * lightness - high: lightness 0.25 at full saturation gives 0.5 and 0.
    const float high =
        lightness < 0.5f ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    rgb_color result = ColorOfHue(color.h == 255 ? 0 : color.h * kByteToUnit * 6, 2 * lightness - high, high);
    result.a = color.a;
    return result;
}

void QK_ColorOps::Rgb2Hsv(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* s, uint8_t* l) {
    const hsv_color result = Rgb2Hsv(RgbColor(r, g, b));
    *h = result.h;
    *s = result.s;
    *l = result.v;
}

void QK_ColorOps::Hsv2Rgb(uint8_t h, uint8_t s, uint8_t l, uint8_t* r, uint8_t* g, uint8_t* b) {
    const rgb_color result = Hsv2Rgb(HsvColor(h, s, l));
    *r = result.r;
    *g = result.g;
    *b = result.b;
}
