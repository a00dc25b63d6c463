// Flood fills, run by run.

#include <cstdlib>
#include <vector>

#include "gfx/draw/qk_graphics.h"
#include "gfx/image/qk_color_ops.h"

namespace {

/// The pixel (x, y) and its neighbours in the row for as long as they match.
template <class Matches>
QK_Rect FindRun(const QK_image& image, int x, int y, const Matches& matches) {
    // The first pixel is taken without a test. Both ends are inclusive: if columns 3 to 6 match, a
    // start at 5 gives left 3 and right 6.
    QK_Rect run(x, y, x, y);
    while (run.right + 1 < image.width && matches(run.right + 1, y))
        ++run.right;
    while (run.left > 0 && matches(run.left - 1, y))
        --run.left;
    return run;
}

/// Calls `fill(run)` for every run of the region around (x, y); filled pixels must stop matching.
/// True when the region stays enclosed. Runs wait on the heap, so no region is too large.
template <class Matches, class Fill>
bool FloodRuns(const QK_image& image, int x, int y, const Matches& matches, const Fill& fill) {
    std::vector<QK_Rect> waiting;
    const auto fillRunAt = [&](int column, int row) {
        // A run is filled as soon as it is found, not when its turn comes. Its pixels stop
        // matching at once, so no run can be queued twice.
        fill(waiting.emplace_back(FindRun(image, column, row, matches)));
    };
    fillRunAt(x, y);

    bool enclosed = true;
    while (!waiting.empty()) {
        // This must be a copy: the entry is popped next, and fillRunAt may move the vector's
        // storage.
        const QK_Rect run = waiting.back();
        waiting.pop_back();
        // Reaching a side edge only clears the flag; the fill still goes on to the end.
        enclosed &= run.left > 0 && run.right < image.width - 1;
        for (const int row : {run.top - 1, run.top + 1}) {
            if (row < 0 || row >= image.height)
                continue;
            // Take a run from 2 to 9 beside a row that matches at 0 to 4 and 7 to 12. Column 2
            // finds 0 to 4, columns 3 and 4 no longer match, and column 7 finds 7 to 12. Pixels
            // that touch only at a corner are not joined.
            for (int column = run.left; column <= run.right; ++column) {
                if (matches(column, row))
                    fillRunAt(column, row);
            }
        }
    }
    return enclosed;
}

}  // namespace

bool QK_Graphics::FloodFill(int x, int y) {
    if (!fImage.Bounds().Contains({x, y}))
        return false;
    return FloodFillScanline(x, y, PixelColor(x, y));
}

bool QK_Graphics::FloodFillScanline(int x, int y, rgb_color seed) {
    if (!fImage.Bounds().Contains({x, y}))
        return false;
    bool enclosed = false;
    WithPixelType(fImage, [&]<class Pixel>(Pixel) {
        // Matching compares stored values, so the seed is packed into the image's own format
        // first.
        const Pixel target =
            ByPixelType<Pixel>(QK_ColorOps::PackColor8(seed),
                               fImage.pixelBits == 15 ? PackPixel15(seed) : PackPixel16(seed), PackPixel32(seed));
        if (target == PackedColor<Pixel>())
            return;  // filled pixels would go on matching
        const auto matches = [&](int column, int row) { return RowOf<Pixel>(fImage, row)[column] == target; };
        enclosed = FloodRuns(fImage, x, y, matches, [&](const QK_Rect& run) {
            std::fill_n(RowOf<Pixel>(fImage, run.top) + run.left, run.Width(), PackedColor<Pixel>());
            Touch(run);
        });
    });
    return enclosed;
}

bool QK_Graphics::FloodClearAlpha(int x, int y, int tolerance, bool makeOpaque) {
    if (!fImage.Is32Bit() || !fImage.Bounds().Contains({x, y}))
        return false;
    // One byte per pixel, all zero. The main fill marks the near misses here.
    fFloodMap.assign(static_cast<size_t>(fImage.width) * fImage.height, 0);
    fFloodMapActive = true;
    const bool enclosed = FloodClearAlphaScanline(x, y, tolerance, PixelColor(x, y), makeOpaque);
    // Switched off before the softening, so that those fills do not add marks to the map while it
    // is being read.
    fFloodMapActive = false;
    if (makeOpaque)
        return enclosed;

    // Soften the border with a stricter fill from each near miss.
    const uint8_t* nearMiss = fFloodMap.data();
    for (int row = 0; row < fImage.height; ++row) {
        for (int column = 0; column < fImage.width; ++column) {
            // With a tolerance of 10, near misses lie within 20 of the seed, and each starts a
            // fill of tolerance 5 around its own colour. A marked pixel that has been cleared in
            // the meantime fails the alpha test and is skipped.
            if (*nearMiss++)
                FloodClearAlphaScanline(column, row, tolerance / 2, PixelColor(column, row), false);
        }
    }
    return enclosed;
}

bool QK_Graphics::FloodClearAlphaScanline(int x, int y, int tolerance, rgb_color seed, bool makeOpaque) {
    if (!fImage.Is32Bit() || !fImage.Bounds().Contains({x, y}))
        return false;
    const auto within = [&](int limit) {
        return [=, this](int column, int row) {
            return PixelToleranceTest(seed, fImage.Row32(row)[column].Color(), limit, makeOpaque);
        };
    };
    const auto matches = within(tolerance);
    // FloodRuns fills its first pixel untested, so the test is made here. Having nothing to do
    // counts as enclosed.
    if (!matches(x, y))
        return true;

    // Doubled in 64 bits, so that a large tolerance saturates instead of overflowing.
    const auto nearlyMatches = within(SaturateToInt(int64_t{2} * tolerance));
    return FloodRuns(fImage, x, y, matches, [&](const QK_Rect& run) {
        const int row = run.top;
        // Setting the alpha is what stops these pixels from matching, because PixelToleranceTest
        // turns down any that already have the final value.
        for (int column = run.left; column <= run.right; ++column)
            fImage.Row32(row)[column].a = makeOpaque ? 255 : 0;
        Touch(run);
        for (const int column : {run.left - 1, run.right + 1}) {
            if (fFloodMapActive && column >= 0 && column < fImage.width && nearlyMatches(column, row))
                fFloodMap[static_cast<size_t>(row) * fImage.width + column] = 255;
        }
    });
}

// The largest difference in one channel decides, not the sum: against a seed of (100, 100, 100),
// the pixel (110, 95, 100) differs by 10.
bool QK_Graphics::PixelToleranceTest(rgb_color seed, rgb_color pixel, int tolerance, bool makeOpaque) {
    if (pixel.a == (makeOpaque ? 255 : 0))
        return false;
    return std::max({std::abs(pixel.r - seed.r), std::abs(pixel.g - seed.g), std::abs(pixel.b - seed.b)}) <= tolerance;
}
