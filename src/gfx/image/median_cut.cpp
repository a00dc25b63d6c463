#include "gfx/image/median_cut.h"

#include <algorithm>
#include <span>

#include "base/math/qk_bbox.h"
#include "gfx/image/color_average.h"
#include "gfx/image/pixel_loops.h"

namespace {

constexpr uint8_t Pixel32::*kChannelOfAxis[] = {&Pixel32::r, &Pixel32::g, &Pixel32::b};

/// A run of the image's pixels, and the block of colour space that they fill.
struct ColorBox {
    explicit ColorBox(std::span<Pixel32> members) : pixels(members) {
        for (Pixel32 pixel : pixels)
            bounds.AccumulatePoint(QK_Vector3(pixel.r, pixel.g, pixel.b));
    }

    // When red and green tie, the bounds answer blue. Where blue does not vary, that would end all splitting.
    bool IsFlatInBlue() const { return bounds.Extent().z == 0; }
    int Axis() const { return IsFlatInBlue() ? bounds.MaxAxis2D() : bounds.MaxAxis(); }
    float Size() const { return IsFlatInBlue() ? bounds.MaxDimension2D() : bounds.MaxDimension(); }

    std::span<Pixel32> pixels;
    QK_BBox bounds;
};

/// The least value of the channel that goes into the upper half.
int SplitValue(std::span<const Pixel32> pixels, uint8_t Pixel32::*channel) {
    size_t histogram[256] = {};
    for (const Pixel32& pixel : pixels)
        ++histogram[pixel.*channel];

    int value = 0;
    size_t below = 0;
    while (value < 254 && below + histogram[value] <= pixels.size() / 2)
        below += histogram[value++];

    // When the darkest value is the median, cutting there would move the whole box, again and again.
    const bool staysWhole = below == 0 && histogram[value] < pixels.size();
    return staysWhole ? value + 1 : value;
}

/// Leaves the lower half in `box` and returns the upper one.
ColorBox Split(ColorBox& box) {
    const std::span<Pixel32> pixels = box.pixels;
    const auto channel = kChannelOfAxis[box.Axis()];
    const int split = SplitValue(pixels, channel);
    const auto upper = std::partition(pixels.begin(), pixels.end(), [&](Pixel32 p) { return p.*channel < split; });
    box = ColorBox({pixels.begin(), upper});
    return ColorBox({upper, pixels.end()});
}

}  // namespace

std::vector<rgb_color> MedianCut(const QK_image& image, int count) {
    std::vector<Pixel32> visible;
    ForEachPixel(&image, [&](Pixel32 pixel) {
        if (pixel.a >= kLeastVisibleAlpha)
            visible.push_back(pixel);
    });

    std::vector<ColorBox> boxes = {ColorBox(visible)};
    while (static_cast<int>(boxes.size()) < count) {
        boxes.push_back(Split(*std::ranges::max_element(boxes, {}, &ColorBox::Size)));
    }

    std::vector<rgb_color> colors;
    for (const ColorBox& box : boxes) {
        ColorAverage average;
        for (Pixel32 pixel : box.pixels)
            average.Add(pixel);
        colors.push_back(average.Result(255).Color());
    }
    return colors;
}
