// Finding what lies under the mouse by watching a small square of the target.

#include "gfx/draw/qk_graphics.h"
#include "gfx/raster/pixel_coordinates.h"

// Tells whether drawing has changed the pixels around a point. BeginPicking turns the logical
// point into a target pixel, cuts a square around it to the image and remembers the value of one
// pixel. Pick, called after the drawing, compares the whole square with that value and paints the
// value back, so the next Pick reports only newer changes. A square that was not uniform at the
// start counts as changed.
void QK_Graphics::BeginPicking(QK_Point point, int radius) {
    fPickPoint = ToDevicePixels(RectSpanning(point, point)).LeftTop();
    if (!fImage.Bounds().Contains(fPickPoint)) {
        // A negative point makes Pick return false without reading the square, which is not set on
        // this path.
        fPickPoint.Set(-1, -1);
        return;
    }
    const int reach = LimitPixel(int64_t{std::max(radius, 0)} * fPixelScaling);
    fPickSquare = RectSpanning(fPickPoint, fPickPoint);
    fPickSquare.InsetBy(-reach, -reach);
    fPickSquare = fImage.Bounds().Intersection(fPickSquare);
    WithPixelType(fImage,
                  [this]<class Pixel>(Pixel) { fPickValue = RowOf<Pixel>(fImage, fPickSquare.top)[fPickSquare.left]; });
}

bool QK_Graphics::Pick() {
    if (fPickPoint.x < 0 || fPickPoint.y < 0)
        return false;
    const QK_image square = fImage.View(fPickSquare);  // the target may have changed since BeginPicking
    bool changed = false;
    WithPixelType(square, [&]<class Pixel>(Pixel) {
        const Pixel reference = static_cast<Pixel>(fPickValue);
        for (int y = 0; y < square.height; ++y) {
            Pixel* row = RowOf<Pixel>(square, y);
            // Counting and refilling go on after the first difference, since every row has to be
            // restored.
            changed |= std::count(row, row + square.width, reference) != square.width;
            std::fill_n(row, square.width, reference);
        }
    });
    if (changed)
        Touch(fPickSquare);
    return changed;
}

bool QK_Graphics::IsFullWhite(QK_Point point) const {
    const QK_Point pixel = ToDevicePixels(RectSpanning(point, point)).LeftTop();
    if (!fImage.Bounds().Contains(pixel))
        return false;
    const rgb_color color = PixelColor(pixel.x, pixel.y);
    const int unstoredBits = fImage.pixelBytes == 2 ? 0x07 : 0;
    // The AND of the channels is 255 only if each of them is. For 2-byte pixels the low three bits
    // are ignored: 0xF8 | 0x07 gives 255, but 0xF0 | 0x07 gives 247.
    return color.a == 255 && ((color.r & color.g & color.b) | unstoredBits) == 255;
}
