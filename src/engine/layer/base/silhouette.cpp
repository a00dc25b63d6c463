/*
 * Copies part of a layer's picture and grows, shrinks, blurs or roughens that copy in place,
 * leaving the source alone. The steps work through fView, a window onto the object's own fImage,
 * and PaintSilhouette can then turn the resulting alpha into a coloured picture.
 */
#include "engine/layer/base/silhouette.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_image_ops.h"

Silhouette::Silhouette(const LayerImage& source, const QK_Rect& area, QK_Point shift)
    : fImage(source.Width(), source.Height()), fArea(area), fView(fImage.View(area)) {
    fImage.Touch(area);
    const QK_image original = source.View(area);
    QK_ImageOps::Blit(&original, &fView, shift.x, shift.y);
}

void Silhouette::Spread(float amount) {
    // Written so that a NaN returns here too, like an amount under half a pixel.
    if (!(std::abs(amount) >= 0.5f))
        return;
    // The filter needs neighbours as they were before it wrote to them, so it reads from a copy.
    const Silhouette before(fImage, fArea);
    const int radius = std::min(RoundToInt(std::abs(amount)), fView.width + fView.height);
    if (amount > 0)
        QK_ImageOps::AlphaMaxFilter(before.Pixels(), &fView, radius);
    else
        QK_ImageOps::AlphaMinFilter(before.Pixels(), &fView, radius);
}

void Silhouette::Blur(float radius, bool sharpen) {
    BlurSilhouette(&fView, radius, sharpen);
}

void Silhouette::Roughen(float amplitude, float scale) {
    // A fixed seed keeps the edge still from frame to frame.
    if (amplitude > kEpsilon)
        QK_ImageOps::Turbulate(&fView, amplitude, scale, 0, 0.1f, 0, 32, 0);
}

void PaintSilhouette(const QK_image* image, rgb_color color) {
    for (int y = 0; image->IsValid() && y < image->height; ++y) {
        Pixel32* row = image->Row32(y);
        for (int x = 0; x < image->width; ++x) {
            const uint8_t alpha = row[x].a;
            // The old colours are dropped: alpha 128 with a red of 255 gives red 128. The colour's
            // own alpha waits for the pass after the loop.
            row[x] = {alpha, MulAlpha(alpha, color.r), MulAlpha(alpha, color.g), MulAlpha(alpha, color.b)};
        }
    }
    QK_ImageOps::RescaleAlpha(image, 0, 255, color.a);
}

void BlurSilhouette(const QK_image* image, float radius, bool sharpen) {
    if (!(radius >= kEpsilon))
        return;
    QK_ImageOps::AlphaBlurFloat(image, radius);
    if (sharpen)
        QK_ImageOps::SoftThresholdAlpha(image, 128);
}
