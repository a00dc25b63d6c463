// Grain and turbulence.

#include <algorithm>

#include "base/math/qk_math.h"
#include "base/math/seeded_random.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/qk_image_ops.h"

namespace {

// One generator per thread, so callers need no lock and threads do not disturb each other's
// sequence.
SeededRandom& ThreadRandom() {
    thread_local SeededRandom random;
    return random;
}

// An offset of 255 already drives a channel from one end to the other. Limiting it first loses
// nothing and keeps the sum from overflowing.
void Offset(uint8_t& channel, int offset) {
    channel = ClampToByte(channel + std::clamp(offset, -255, 255));
}

}  // namespace

void QK_ImageOps::AddNoise(const QK_image* image, int range, bool mono, SeededRandom& random) {
    // This also keeps the modulo below from dividing by zero.
    if (range < 1)
        return;
    // For a non-negative Next(), a range of 10 gives offsets from -5 to 4, and a range of 1 gives
    // only 0.
    const auto draw = [&] { return random.Next() % range - range / 2; };
    ForEachPixel(image, [&](Pixel32& pixel) {
        // Mono takes one number per pixel and colour takes three, in the order r, g, b, so the
        // same generator state yields different grain in the two modes. Alpha is not touched.
        const int first = draw();
        Offset(pixel.r, first);
        Offset(pixel.g, mono ? first : draw());
        Offset(pixel.b, mono ? first : draw());
    });
}

void QK_ImageOps::AddNoise(const QK_image* image, int range, bool mono) {
    AddNoise(image, range, mono, ThreadRandom());
}

void QK_ImageOps::RandomizePixels(const QK_image* image) {
    const auto draw = [&random = ThreadRandom()] { return static_cast<uint8_t>(random.Next()); };
    // Alpha is random too. Braces evaluate from left to right, which fixes the order of the draws.
    ForEachPixel(image, [&](Pixel32& pixel) { pixel = {draw(), draw(), draw(), draw()}; });
}

void QK_ImageOps::Turbulate(const QK_image* image, float displaceAmplitude, float displaceFrequency,
                            float colorAmplitude, float colorFrequency, float alphaAmplitude, float alphaFrequency,
                            int seed) {
    // Displaced pixels are read from a copy, since the loop would otherwise pick up pixels it has
    // already changed.
    QK_BaseImage original;
    if (!HasPixels32(image) || original.CopyFrom(image) != kResultOk)
        return;

    // Noise is sampled in units of the image's height, so the pattern keeps its look at any resolution.
    const auto disturbed = [&](QK_Vector2 position) {
        // Taken before the displacement, so colour and alpha noise follow the destination
        // position. `seed` affects the displacement only.
        const QK_Vector3 at(position / static_cast<float>(image->height));
        if (displaceAmplitude > kEpsilon)
            position += QK_Math::TurbulenceVector2D(at.XY(), displaceAmplitude, displaceFrequency, seed);
        // Positions pushed outside the image read the nearest edge pixel.
        const int x = std::clamp(RoundToInt(position.x), 0, image->width - 1);
        const int y = std::clamp(RoundToInt(position.y), 0, image->height - 1);
        Pixel32 pixel = original.Row32(y)[x];
        // Fully transparent pixels stay as they are; alpha noise must not make them visible.
        if (pixel.a == 0)
            return pixel;
        const QK_Vector3 colorOffsets = QK_Math::TurbulenceVector(at, colorAmplitude, colorFrequency);
        Offset(pixel.r, RoundToInt(colorOffsets.x));
        Offset(pixel.g, RoundToInt(colorOffsets.y));
        Offset(pixel.b, RoundToInt(colorOffsets.z));
        Offset(pixel.a, RoundToInt(QK_Math::Turbulence(at, alphaAmplitude, alphaFrequency)));
        return pixel;
    };
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x)
            image->Row32(y)[x] = disturbed({static_cast<float>(x), static_cast<float>(y)});
    }
}

void QK_ImageOps::Turbulate(const QK_image* image, float displaceAmplitude, float displaceFrequency,
                            float colorAmplitude, float colorFrequency, float alphaAmplitude, float alphaFrequency) {
    // Each call on a thread takes the next seed, starting from 0, so repeated calls displace
    // differently.
    thread_local int callCount = 0;
    Turbulate(image, displaceAmplitude, displaceFrequency, colorAmplitude, colorFrequency, alphaAmplitude,
              alphaFrequency, callCount++);
}
