// Flood fills, by recursion over runs of pixels.

#include <cstdlib>

#include "base/util/scope_guard.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"

namespace {

constexpr int kFloodDepth = 1024;

/// The pixel (x, y) and its neighbours in the row for as long as they match.
template <class Matches>
QK_Rect FindRun(const QK_image& image, int x, int y, const Matches& matches) {
    QK_Rect run(x, y, x, y);
    while (run.right + 1 < image.width && matches(run.right + 1, y))
        ++run.right;
    while (run.left > 0 && matches(run.left - 1, y))
        --run.left;
    return run;
}

/// Calls `fill(x, y)` for the matching pixels above and below a run. True when the region stays enclosed.
template <class Matches, class Fill>
bool SpreadFrom(const QK_image& image, const QK_Rect& run, const Matches& matches, const Fill& fill) {
    bool enclosed = run.left > 0 && run.right < image.width - 1;
    for (int x = run.left; x <= run.right; ++x) {
        for (const int y : {run.top - 1, run.top + 1}) {
            if (y >= 0 && y < image.height && matches(x, y) && !fill(x, y))
                enclosed = false;
        }
    }
    return enclosed;
}

}  // namespace

bool QK_Graphics::FloodFill(int x, int y) {
    if (!fImage.Bounds().Contains({x, y}))
        return false;
    fFloodBudget = kFloodDepth;
    return FloodFillScanline(x, y, PixelColor(x, y));
}

bool QK_Graphics::FloodFillScanline(int x, int y, rgb_color seed) {
    if (fFloodBudget < 2 || !fImage.Bounds().Contains({x, y}))
        return false;
    const ScopedValue budget(fFloodBudget, fFloodBudget - 1);
    bool enclosed = false;
    WithPixelType(fImage, [&]<class Pixel>(Pixel) {
        const Pixel target =
            ByPixelType<Pixel>(QK_ColorOps::PackColor8(seed),
                               fImage.pixelBits == 15 ? PackPixel15(seed) : PackPixel16(seed), PackPixel32(seed));
        if (target == PackedColor<Pixel>())
            return;  // filled pixels would go on matching
        const auto matches = [&](int column, int row) { return RowOf<Pixel>(fImage, row)[column] == target; };
        const QK_Rect run = FindRun(fImage, x, y, matches);
        std::fill_n(RowOf<Pixel>(fImage, y) + run.left, run.Width(), PackedColor<Pixel>());
        Touch(run);
        enclosed =
            SpreadFrom(fImage, run, matches, [&](int column, int row) { return FloodFillScanline(column, row, seed); });
    });
    return enclosed;
}

bool QK_Graphics::FloodClearAlpha(int x, int y, int tolerance, bool makeOpaque) {
    if (!fImage.Is32Bit() || !fImage.Bounds().Contains({x, y}))
        return false;
    fFloodBudget = kFloodDepth;
    fFloodMap.assign(static_cast<size_t>(fImage.width) * fImage.height, 0);
    fFloodMapActive = true;
    const bool enclosed = FloodClearAlphaScanline(x, y, tolerance, PixelColor(x, y), makeOpaque);
    fFloodMapActive = false;
    if (makeOpaque)
        return enclosed;

    // Soften the border with a stricter fill from each near miss.
    const uint8_t* nearMiss = fFloodMap.data();
    for (int row = 0; row < fImage.height; ++row) {
        for (int column = 0; column < fImage.width; ++column) {
            if (*nearMiss++)
                FloodClearAlphaScanline(column, row, tolerance / 2, PixelColor(column, row), false);
        }
    }
    return enclosed;
}

bool QK_Graphics::FloodClearAlphaScanline(int x, int y, int tolerance, rgb_color seed, bool makeOpaque) {
    if (fFloodBudget < 2 || !fImage.Is32Bit() || !fImage.Bounds().Contains({x, y}))
        return false;
    const ScopedValue budget(fFloodBudget, fFloodBudget - 1);
    const auto within = [&](int limit) {
        return [=, this](int column, int row) {
            return PixelToleranceTest(seed, fImage.Row32(row)[column].Color(), limit, makeOpaque);
        };
    };
    const auto matches = within(tolerance);
    if (!matches(x, y))
        return true;

    const QK_Rect run = FindRun(fImage, x, y, matches);
    for (int column = run.left; column <= run.right; ++column)
        fImage.Row32(y)[column].a = makeOpaque ? 255 : 0;
    Touch(run);
    const auto nearlyMatches = within(SaturateToInt(int64_t{2} * tolerance));
    for (const int column : {run.left - 1, run.right + 1}) {
        if (fFloodMapActive && column >= 0 && column < fImage.width && nearlyMatches(column, y))
            fFloodMap[static_cast<size_t>(y) * fImage.width + column] = 255;
    }
    return SpreadFrom(fImage, run, matches, [&](int column, int row) {
        return FloodClearAlphaScanline(column, row, tolerance, seed, makeOpaque);
    });
}

bool QK_Graphics::PixelToleranceTest(rgb_color seed, rgb_color pixel, int tolerance, bool makeOpaque) {
    if (pixel.a == (makeOpaque ? 255 : 0))
        return false;
    return std::max({std::abs(pixel.r - seed.r), std::abs(pixel.g - seed.g), std::abs(pixel.b - seed.b)}) <= tolerance;
}
