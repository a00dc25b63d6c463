/*
 * Disturbs the colours of an image pixel by pixel with smooth noise, either in all three channels
 * separately or in lightness alone. Alpha is carried over unchanged in both cases, so the shape's
 * outline stays.
 */
#include "engine/style/effects/ss_splotchy.h"

#include "base/math/qk_math.h"
#include "engine/style/effects/effect_support.h"
#include "gfx/image/qk_color_ops.h"

namespace {

constexpr EffectField kFields[] = {
    {Member<&SS_Splotchy::fMagnitude>, "/Dialogs/Styles/Splotchy/Magnitude=Magnitude", EffectField::kNumber, 1, 128},
    {Member<&SS_Splotchy::fScale>, "/Dialogs/Styles/Splotchy/Scale=Scale", EffectField::kWholePixels, 1, 256},
    {Member<&SS_Splotchy::fMonochrome>, "/Dialogs/Styles/Splotchy/Monochrome=Monochrome"},
};

// The noise is cut toward zero, so anything between -1 and 1 changes nothing. Sums are clamped:
// 250 with noise 7.9 gives 257, stored as 255.
uint8_t Disturbed(uint8_t level, float noise) {
    return ClampToByte(TruncateToInt(level + std::trunc(noise)));
}

Pixel32 WithLightnessNoise(Pixel32 pixel, float noise) {
    hsv_color color = QK_ColorOps::Rgb2Hsv(pixel.Color());
    const uint8_t lightness = Disturbed(color.v, noise);
    // An unchanged lightness skips the way back from HSV, which could round the channels
    // differently.
    if (lightness == color.v)
        return pixel;
    QK_ColorOps::Hsv2Rgb(color.h, color.s, lightness, &pixel.r, &pixel.g, &pixel.b);
    return pixel;
}

}  // namespace

EffectDescription SS_Splotchy::Description() const {
    return {"/Dialogs/Styles/Splotchy/Title=Splotchy", kFields};
}

void SS_Splotchy::Process(const QK_image* img, QK_Rect, const QK_image*, VexoDoc* doc, float scale) {
    const float size = EffectPixels(fScale, doc, scale);
    const float frequency = 1 / size;
    // A size of zero makes the frequency infinite, and this check stops it before it reaches the
    // noise.
    if (!HasPixels32(img) || !std::isfinite(size) || !std::isfinite(frequency))
        return;

    for (int y = 0; y < img->height; ++y) {
        for (int x = 0; x < img->width; ++x) {
            QK_Vector3 place(float(x), float(y), 0);
            // The place is itself displaced by turbulence before the lookup, which makes the
            // blotches irregular.
            place += QK_Math::TurbulenceVector(place, 2 * size, frequency);
            const QK_Vector3 noise = QK_Math::NoiseVector(place, float(fMagnitude), frequency);
            Pixel32& pixel = img->Row32(y)[x];
            if (fMonochrome)
                pixel = WithLightnessNoise(pixel, noise.x);
            else
                pixel = {pixel.a, Disturbed(pixel.r, noise.x), Disturbed(pixel.g, noise.y),
                         Disturbed(pixel.b, noise.z)};
        }
    }
}
