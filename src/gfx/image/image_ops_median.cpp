#include <algorithm>

#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

/// A histogram that remembers where its last answer was, since the next is seldom far away.
class RunningRank {
public:
    /// `change` is 1 to add a sample and -1 to remove it.
    void Count(uint8_t value, int change) {
        fCounts[value] += change;
        fBelow += value < fValue ? change : 0;
    }

    /// The value of the sample that is `rank`th from the smallest, counting from 1.
    uint8_t ValueOfRank(int rank) {
        while (fBelow >= rank)
            fBelow -= fCounts[--fValue];
        while (fBelow + fCounts[fValue] < rank)
            fBelow += fCounts[fValue++];
        return static_cast<uint8_t>(fValue);
    }

private:
    int fCounts[256] = {};
    int fValue = 0;
    int fBelow = 0;  // Samples less than fValue.
};

/// Slides a window along `band`, the source rows that are within the radius of the row being written.
void MedianOfRow(const QK_image& band, int radius, const Pixel32* from, Pixel32* to) {
    RunningRank red;
    RunningRank green;
    RunningRank blue;
    int samples = 0;
    const auto countColumn = [&](int x, int change) {
        if (x < 0 || x >= band.width)
            return;
        for (int y = 0; y < band.height; ++y) {
            const Pixel32 pixel = band.Row32(y)[x];
            red.Count(pixel.r, change);
            green.Count(pixel.g, change);
            blue.Count(pixel.b, change);
        }
        samples += change * band.height;
    };

    for (int x = 0; x < radius; ++x)
        countColumn(x, 1);
    for (int x = 0; x < band.width; ++x) {
        countColumn(x + radius, 1);
        const int rank = std::max(samples / 2, 1);
        to[x] = {from[x].a, red.ValueOfRank(rank), green.ValueOfRank(rank), blue.ValueOfRank(rank)};
        countColumn(x - radius, -1);
    }
}

}  // namespace

void QK_ImageOps::MedianFilter(const QK_image* src, const QK_image* dst, int radius) {
    constexpr int kMaxRadius = 255;
    const Overlap images(src, dst);
    if (!images.Is32Bit())
        return;
    radius = std::clamp(radius, 1, kMaxRadius);
    for (int y = 0; y < images.dst.height; ++y) {
        const QK_image band = images.src.View({0, y - radius, images.src.width - 1, y + radius});
        MedianOfRow(band, radius, images.src.Row32(y), images.dst.Row32(y));
    }
}
