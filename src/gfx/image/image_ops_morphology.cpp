// Growing and shrinking the alpha channel by a disc.
//
// A disc is a stack of horizontal runs. Each source row is widened step by step, and merged into the rows above and
// below it for which the run has just that width. A pixel thus costs in proportion to the radius, not to its square.

#include <algorithm>
#include <vector>

#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr int kLaneCount = sizeof(ByteLanes);

ByteLanes LoadBytes(const uint8_t* bytes) {
    ByteLanes lanes;
    std::memcpy(&lanes, bytes, sizeof lanes);
    return lanes;
}

/// `count` is a multiple of kLaneCount.
void KeepGreater(uint8_t* result, const uint8_t* other, int count) {
    for (int x = 0; x < count; x += kLaneCount) {
        const ByteLanes greater = MaxBytes(LoadBytes(result + x), LoadBytes(other + x));
        std::memcpy(result + x, &greater, sizeof greater);
    }
}

/// The greatest value within a disc around each pixel, from rows given one by one. Outside the image values are 0.
class Dilation {
public:
    Dilation(int width, int height, int radius)
        : fWidth(width),
          fHeight(height),
          fStride((width + kLaneCount - 1) / kLaneCount * kLaneCount),
          fRadius(std::clamp(radius, 0, width + height)),
          fRow(fStride + 2 * width),
          fWidened(fStride),
          fResult(static_cast<size_t>(fStride) * height) {}

    /// Where the next row's values go.
    uint8_t* Input() { return fRow.data() + fWidth; }
    uint8_t* Result(int y) { return fResult.data() + static_cast<size_t>(y) * fStride; }

    void AddRow(int y) {
        std::copy_n(Input(), fStride, fWidened.data());
        int halfWidth = 0;
        for (int dy = std::min(fRadius, fHeight - 1); dy >= 0; --dy) {
            while (halfWidth < fWidth && InDisc(halfWidth + 1, dy)) {
                ++halfWidth;
                KeepGreater(fWidened.data(), Input() - halfWidth, fStride);
                KeepGreater(fWidened.data(), Input() + halfWidth, fStride);
            }
            for (int target : {y - dy, y + dy}) {
                if (target >= 0 && target < fHeight)
                    KeepGreater(Result(target), fWidened.data(), fStride);
            }
        }
    }

private:
    bool InDisc(int64_t dx, int64_t dy) const { return dx * dx + dy * dy <= int64_t{fRadius} * fRadius; }

    int fWidth;
    int fHeight;
    int fStride;
    int fRadius;
    std::vector<uint8_t> fRow;  // With the image's width of zeros on both sides.
    std::vector<uint8_t> fWidened;
    std::vector<uint8_t> fResult;
};

/// With `flip` 255 the alphas are inverted on the way in and out, which turns the greatest into the least.
void DilateAlpha(const Overlap& images, int radius, uint8_t flip) {
    if (!images.Is32Bit())
        return;
    const int width = images.dst.width;
    Dilation dilation(width, images.dst.height, radius);
    for (int y = 0; y < images.dst.height; ++y) {
        const Pixel32* from = images.src.Row32(y);
        uint8_t* values = dilation.Input();
        uint8_t anyBits = 0;
        for (int x = 0; x < width; ++x)
            anyBits |= values[x] = from[x].a ^ flip;
        if (anyBits != 0)
            dilation.AddRow(y);
    }
    for (int y = 0; y < images.dst.height; ++y) {
        const uint8_t* values = dilation.Result(y);
        Pixel32* to = images.dst.Row32(y);
        for (int x = 0; x < width; ++x)
            to[x].a = values[x] ^ flip;
    }
}

}  // namespace

void QK_ImageOps::AlphaMinFilter(const QK_image* src, const QK_image* dst, int radius) {
    DilateAlpha(Overlap(src, dst), radius, 255);
}

void QK_ImageOps::AlphaMaxFilter(const QK_image* src, const QK_image* dst, int radius) {
    DilateAlpha(Overlap(src, dst), radius, 0);
}
