#include "gfx/raster/texture_sampling.h"

#include "gfx/raster/poly_scan.h"

namespace {

/// A colour with channels from 0 to 255.
struct Sample {
    float r;
    float g;
    float b;
    float a;
};

Sample ToSample(Pixel32 texel) {
    return {static_cast<float>(texel.r), static_cast<float>(texel.g), static_cast<float>(texel.b),
            static_cast<float>(texel.a)};
}

/// Interpolates, with a transparent side taking the colour of the other.
Sample Mix(Sample from, Sample to, float t) {
    if (from.a < kEpsilon)
        from = {to.r, to.g, to.b, from.a};
    else if (to.a < kEpsilon)
        to = {from.r, from.g, from.b, to.a};
    const auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    return {lerp(from.r, to.r), lerp(from.g, to.g), lerp(from.b, to.b), lerp(from.a, to.a)};
}

float Fraction(int fixed) {
    return static_cast<float>(fixed & (kFixedOne - 1)) / kFixedOne;
}

}  // namespace

rgb_color SampleFilteredTexel(const QK_image& texture, int u, int v) {
    if (!texture.Is32Bit())
        return {};
    const int x0 = PositiveModulo(u >> kFixedShift, texture.width);
    const int y0 = PositiveModulo(v >> kFixedShift, texture.height);
    const int x1 = x0 + 1 < texture.width ? x0 + 1 : 0;
    const int y1 = y0 + 1 < texture.height ? y0 + 1 : 0;
    const Pixel32* upper = texture.Row32(y0);
    const Pixel32* lower = texture.Row32(y1);

    const Sample top = Mix(ToSample(upper[x0]), ToSample(upper[x1]), Fraction(u));
    if (top.a < kEpsilon && lower[x0].a == 0 && lower[x1].a == 0)
        return {};
    const Sample bottom = Mix(ToSample(lower[x0]), ToSample(lower[x1]), Fraction(u));
    const Sample sample = Mix(top, bottom, Fraction(v));
    const auto round = [](float channel) { return static_cast<uint8_t>(channel + 0.5f); };
    return {round(sample.r), round(sample.g), round(sample.b), round(sample.a)};
}
