// Operations on whole rectangles of the target.

#include "base/math/qk_color_vector.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/pixel_coordinates.h"

namespace {

// The division is on integers, so a channel of 200 becomes 25 and one below 8 becomes 0.
constexpr int kDarkenDivisor = 8;

/// Inverts every second pixel of a row or a column, keeping the alpha of 32-bit pixels.
void InvertDotted(const QK_image& image, const QK_Rect& line) {
    // The callers pass an intersection with the clip rectangle, which is reversed when the line
    // lies outside it.
    if (!line.IsNormal())
        return;
    WithPixelType(image, [&]<class Pixel>(Pixel) {
        // An exclusive or with the same bits twice gives the old pixel back. The dots are counted
        // from the clipped start of the line (10 to 15 flips 10, 12 and 14), so moving the clip
        // rectangle by one pixel between two calls can shift them.
        const Pixel colorBits = ByPixelType<Pixel>(uint8_t{0xFF}, uint16_t{0xFFFF}, uint32_t{0xFFFFFF00});
        for (int y = line.top; y <= line.bottom; y += 2) {
            for (int x = line.left; x <= line.right; x += 2)
                RowOf<Pixel>(image, y)[x] ^= colorBits;
        }
    });
}

/// Replaces the opaque black pixels of a 32-bit image.
void PaintGradientOverBlack(const QK_image& image, bool vertical, const QK_ColorVector& from,
                            const QK_ColorVector& to) {
    const int steps = vertical ? image.height : image.width;
    std::vector<uint32_t> ramp(steps);
    for (int i = 0; i < steps; ++i) {
        // An image one pixel long has steps - 1 equal to 0, and testing for i == 0 keeps that
        // count away from StepParameter.
        const float t = i == 0 ? 0.0f : StepParameter(i, steps - 1);
        ramp[i] = (from * (1.0f - t) + to * t).As32bitColor();
    }
    // Whole pixels are compared, so a pixel that is merely close to black keeps its colour.
    const uint32_t black = PackPixel32(QK_ColorOps::Black);
    for (int y = 0; y < image.height; ++y) {
        uint32_t* row = RowOf<uint32_t>(image, y);
        for (int x = 0; x < image.width; ++x) {
            if (row[x] == black)
                row[x] = ramp[vertical ? y : x];
        }
    }
}

}  // namespace

void QK_Graphics::Clear(const rgb_color& color) {
    QK_ImageOps::Clear(&fImage, color);
    Touch(fImage.Bounds());
}

void QK_Graphics::Clear(int r, int g, int b, int a) {
    Clear(QK_ColorOps::RgbColor(r, g, b, a));
}

void QK_Graphics::SelectionRect(QK_Rect rect, bool invert) {
    rect.Normalize();
    rect = ToDevicePixels(rect);
    Touch(rect);
    // The inversion comes before the frame, so with `invert` the dots are flipped a second time
    // and stand out against the inverted area.
    const QK_image inside = fImage.View(rect);
    if (invert && inside.IsValid())
        QK_ImageOps::Invert(&inside);
    // InvertDotted checks no bounds itself; the intersection is what confines its writes.
    for (const int y : {rect.top, rect.bottom})
        InvertDotted(fImage, fClipRect.Intersection({rect.left, y, rect.right, y}));
    for (const int x : {rect.left, rect.right})
        InvertDotted(fImage, fClipRect.Intersection({x, rect.top, x, rect.bottom}));
}

void QK_Graphics::DarkenRect(QK_Rect rect) {
    rect.Normalize();
    const QK_image view = fImage.View(rect);
    // This test precedes Touch, so a target of another depth is not reported as written.
    if (!view.Is32Bit())
        return;
    Touch(rect);
    const auto darken = [](uint8_t channel) { return static_cast<uint8_t>(channel / kDarkenDivisor); };
    for (int y = 0; y < view.height; ++y) {
        Pixel32* row = view.Row32(y);
        // The alpha is set to 255 whatever it was, so transparent pixels become opaque.
        for (int x = 0; x < view.width; ++x)
            row[x] = {255, darken(row[x].r), darken(row[x].g), darken(row[x].b)};
    }
}

void QK_Graphics::RoundedGradientFill(QK_Rect rect, int radius, bool vertical, rgb_color from, rgb_color to) {
    // Black marks the shape, which the gradient then replaces.
    const rgb_color color = fColor;
    const bool smoothing = fSmoothing;
    // A smoothed edge would hold blends that are not exactly black, and the gradient would leave
    // them as they are.
    SetSmoothing(false);
    SetColor(QK_ColorOps::Black);
    if (radius != 0)
        FillRoundedRect(rect, radius);
    else
        FillRect(rect);
    // The caller's colour and smoothing come back before the early returns below.
    SetColor(color);
    SetSmoothing(smoothing);

    std::optional<QK_Rect> pixels = TransformCorners(ToVector(rect.LeftTop()), ToVector(rect.RightBottom()));
    if (!pixels)
        return;
    // A transform that mirrors an axis swaps the corners.
    pixels->Normalize();
    const QK_image view = fImage.View(*pixels);
    if (!view.Is32Bit())
        return;
    Touch(*pixels);
    PaintGradientOverBlack(view, vertical, from, to);
}
