/*
 * Makes a cartoon of a photograph with two images: `colors` holds the smoothed paint, while the
 * caller's image takes first the edges, then the ink, and at last their product. Smoothing and
 * edge finding don't depend on the settings, so a preview keeps their results and repeats only the
 * later steps. Colours are reduced before inking, so the thresholds test the reduced ones.
 */
#include "engine/layer/image/toon_effect.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_filter_kernel.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/qk_palette.h"

namespace {

constexpr int kMedianRadius = 5;
constexpr int kShadeLevel = 192;

/// The Sobel kernel that answers a picture's getting lighter in one direction.
QK_filterKernel SobelKernel(int towardX, int towardY) {
    // For (0, 1) the rows are -1 -2 -1, 0 0 0 and 1 2 1.
    QK_filterKernel kernel;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x)
            kernel.weights[y + 1][x + 1] = (x * towardX + y * towardY) * (x == 0 || y == 0 ? 2 : 1);
    }
    return kernel;
}

/// Filtering drops negative results, so each of the four directions takes a pass.
void FindEdges(const QK_image* smoothed, const QK_image* edges) {
    const QK_filterKernel down = SobelKernel(0, 1);
    // The first pass overwrites `edges` and the others add to it, so its old content doesn't
    // matter, but it has to be a different image from `smoothed`.
    QK_ImageOps::FilterImage(smoothed, edges, &down, true, false);
    for (const auto& [x, y] : {std::pair(0, -1), std::pair(1, 0), std::pair(-1, 0)}) {
        const QK_filterKernel kernel = SobelKernel(x, y);
        QK_ImageOps::FilterAddImage(smoothed, edges, &kernel);
    }
}

void Quantize(const QK_image* image, int colorCount) {
    QK_Palette palette;
    const QK_BaseImage indexed(image->width, image->height, 8);
    // On failure the picture simply keeps all its colours.
    if (!indexed.IsValid() || palette.InitializeAdaptive(image, colorCount, true) != kResultOk)
        return;
    QK_ImageOps::Dither32To8(image, indexed, false, palette);
    QK_ImageOps::Dither8To32(indexed, image, palette);
}

/// The lightness of the ink, by how flat the picture is: 255 where it has no edge.
ByteTable InkLevels(double least, double most) {
    return MakeByteTable([=](int flatness) {
        // With 216 and 220, flatness 216 gives 0, 217 gives 64, 219 gives 191 and 220 gives 255.
        // The division is reached only when flatness is above the minimum and not above the
        // maximum, so equal or swapped thresholds never divide by zero.
        if (flatness > most || (least == 0 && most == 0))
            return flatness < least ? 0 : 255;
        return flatness <= least ? 0 : int(RoundToByte(255 * (flatness - least) / (most - least)));
    });
}

/// Turns `edges` into the drawing in ink, and `colors` into the paint that goes with it.
void InkAndPaint(const QK_image* edges, const QK_image* colors, const ToonSettings& settings) {
    const ByteTable inkLevels = InkLevels(settings.fMinEdgeThreshold, settings.fMaxEdgeThreshold);
    // The shift is limited first, so that no setting can overflow the sum.
    const auto shifted = [](uint8_t level, int by) { return ClampToByte(level + std::clamp(by, -255, 255)); };
    for (int y = 0; y < edges->height; ++y) {
        for (int x = 0; x < edges->width; ++x) {
            Pixel32& edge = edges->Row32(y)[x];
            Pixel32& color = colors->Row32(y)[x];
            // The weights add up to 100, so the result stays within 0 to 255 and can index the
            // table. An edge pixel of (50, 50, 50) gives 205.
            const int flatness = (40 * (255 - edge.r) + 40 * (255 - edge.g) + 20 * (255 - edge.b)) / 100;
            // Tested before the paint is shifted below. With the default thresholds and no edge, a
            // red level of 20 gives ink 0, 60 gives 192 and 120 gives 255.
            uint8_t ink = color.r < settings.fBlackThreshold ? 0 : inkLevels[flatness];
            if (color.r < settings.fGrayThreshold)
                ink = MulAlpha(kShadeLevel, ink);
            edge = {edge.a, ink, ink, ink};

            const hsv_color hsv = QK_ColorOps::Rgb2Hsv(color.Color());
            QK_ColorOps::Hsv2Rgb(hsv.h, shifted(hsv.s, settings.fSaturation), shifted(hsv.v, settings.fLightness),
                                 &color.r, &color.g, &color.b);
        }
    }
}

}  // namespace

void ToonEffect::SetPreview(bool on) {
    fPreview = on;
    // Freed whether the preview starts or ends, so calling this again is how to make it take a new
    // picture.
    fPreviewMedian.Free();
    fPreviewEdges.Free();
}

void ToonEffect::Apply(const QK_image* image, const ToonSettings& settings) {
    QK_BaseImage colors;
    if (!HasPixels32(image) || colors.Initialize(image->width, image->height, 32) != kResultOk)
        return;

    // Only the size is compared: another picture of the same size gets the kept result until
    // SetPreview is called.
    if (fPreviewEdges.IsValid() && fPreviewMedian.Image()->Bounds() == image->Bounds()) {
        QK_ImageOps::Blit(fPreviewMedian, colors);
        QK_ImageOps::Blit(fPreviewEdges, image);
    } else {
        QK_ImageOps::MedianFilter(image, colors, kMedianRadius);
        FindEdges(colors, image);
        // The edges are kept only once the median is, so valid edges imply that both are there.
        if (fPreview && fPreviewMedian.CopyFrom(colors) == kResultOk)
            fPreviewEdges.CopyFrom(image);
    }

    if (settings.fQuantize > 0)
        Quantize(colors, std::min(settings.fQuantize, QK_palette::kMaxColors) + 1);
    InkAndPaint(image, colors, settings);
    // White ink leaves the paint as it is and black ink covers it.
    QK_ImageOps::BlitMultiply(colors, image, 0, 0, false);
}
