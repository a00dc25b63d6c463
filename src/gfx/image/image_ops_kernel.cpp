// Square kernels, and convolving with them.

#include <algorithm>
#include <vector>

#include "base/math/qk_math.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_filter_kernel.h"
#include "gfx/image/qk_image_ops.h"

namespace {

/// From radius + 1 at the distance 0 smoothly down to 1 at the distance 1.
int FallOff(int radius, float distance) {
    const float size = static_cast<float>(radius);
    return RoundToInt(size + 1 - size * QK_Math::Slerp(distance, 0, 1));
}

template <class WeightAt>
void FillKernel(QK_filterKernel& kernel, int radius, WeightAt weightAt) {
    int sum = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const int weight = weightAt(QK_Vector2(static_cast<float>(dx), static_cast<float>(dy)));
            kernel.weights[dy + radius][dx + radius] = weight;
            sum += weight;
        }
    }
    kernel.radius = radius;
    kernel.sum = std::max(sum, 1);
}

/// 0 for an offset along the direction of motion, 1 for one across it. Past a right angle it starts again from 0,
/// which makes the kernel lopsided; existing artwork has that look.
float Crosswise(const QK_Vector2& offset, float direction) {
    constexpr float kRightAngle = 1.5707964f;
    constexpr float kPastRightAngle = 1.5707973f;
    float angle = std::atan2(-offset.y, offset.x);
    if (angle < 0)
        angle += kTwoPiF;
    if (angle >= kPiF)
        angle -= kPiF;
    const float turn = std::fabs(angle - direction);
    return std::clamp((turn > kPastRightAngle ? turn - kRightAngle : turn) / kRightAngle, 0.0f, 1.0f);
}

/// Convolves an image a row at a time. The sums are floats, which is exact while the magnitudes of the weights add
/// up to less than 65,000; the largest prepared kernel stays well below that.
class RowConvolver {
public:
    RowConvolver(const QK_image& image, const QK_filterKernel& kernel)
        : fImage(image),
          fKernel(kernel),
          fRadius(std::clamp(kernel.radius, 0, QK_filterKernel::kMaxRadius)),
          fSamples(image.width + 2 * fRadius),
          fSums(image.width),
          fDivisors(image.width) {}

    void Convolve(int y) {
        std::ranges::fill(fSums, FloatLanes{});
        std::ranges::fill(fDivisors, fKernel.sum);
        fWeightOfMissingRows = 0;
        for (int dy = -fRadius; dy <= fRadius; ++dy)
            AddRow(y + dy, fKernel.weights[dy + fRadius] + fRadius);
    }

    Pixel32 Result(int x) const {
        return PixelOf(fSums[x] / static_cast<float>(std::max(fDivisors[x] - fWeightOfMissingRows, 1)));
    }

private:
    /// `weights` is indexed by the horizontal offset. Samples outside the image leave the divisor with their weight.
    void AddRow(int y, const int32_t* weights) {
        const int width = fImage.width;
        if (y < 0 || y >= fImage.height) {
            for (int dx = -fRadius; dx <= fRadius; ++dx)
                fWeightOfMissingRows += weights[dx];
            return;
        }
        FloatLanes* samples = fSamples.data() + fRadius;
        FloatLanes* sums = fSums.data();
        std::transform(fImage.Row32(y), fImage.Row32(y) + width, samples, [](Pixel32 p) { return ChannelsOf(p); });
        for (int dx = -fRadius; dx <= fRadius; ++dx) {
            if (weights[dx] == 0)
                continue;
            const float weight = static_cast<float>(weights[dx]);
            for (int x = 0; x < width; ++x)
                sums[x] += samples[x + dx] * weight;
            for (int i = 0; i < std::min(std::abs(dx), width); ++i)
                fDivisors[dx < 0 ? i : width - 1 - i] -= weights[dx];
        }
    }

    const QK_image& fImage;
    const QK_filterKernel& fKernel;
    int fRadius;
    std::vector<FloatLanes> fSamples;  // One source row, with zeros on both sides.
    std::vector<FloatLanes> fSums;
    std::vector<int> fDivisors;
    int fWeightOfMissingRows = 0;
};

/// Sets each destination pixel to `combine(filtered, source, destination)`.
template <class Combine>
void ConvolveImage(const Overlap& images, const QK_filterKernel& kernel, Combine combine) {
    if (!images.Is32Bit())
        return;
    RowConvolver convolver(images.src, kernel);
    for (int y = 0; y < images.dst.height; ++y) {
        convolver.Convolve(y);
        const Pixel32* from = images.src.Row32(y);
        Pixel32* to = images.dst.Row32(y);
        for (int x = 0; x < images.dst.width; ++x)
            to[x] = combine(convolver.Result(x), from[x], to[x]);
    }
}

}  // namespace

void QK_ImageOps::PrepareBlur(QK_filterKernel* kernel, int* radius) {
    const int r = *radius = std::clamp(*radius / 2, 1, QK_filterKernel::kMaxRadius);
    FillKernel(*kernel, r, [r](const QK_Vector2& offset) { return FallOff(r, std::min(offset.Mag() / r, 1.0f)); });
}

void QK_ImageOps::PrepareMotionBlur(QK_filterKernel* kernel, int* radius, int angle) {
    const int r = *radius = std::clamp(*radius, 1, QK_filterKernel::kMaxRadius);
    const float direction = static_cast<float>(PositiveModulo(angle, 180)) * kPiF / 180;
    FillKernel(*kernel, r, [=](const QK_Vector2& offset) {
        const float stretch = Crosswise(offset, direction) * static_cast<float>(r - 1) + 1;
        const float distance = offset.Mag() * stretch / static_cast<float>(r);
        return distance > 1 ? 0 : FallOff(r, distance);
    });
}

void QK_ImageOps::FilterImage(const QK_image* src, const QK_image* dst, const QK_filterKernel* kernel, bool color,
                              bool alpha) {
    const uint32_t filteredBits = (color ? ~kAlphaBits : 0) | (alpha ? kAlphaBits : 0);
    if (filteredBits == 0)
        return;
    ConvolveImage(Overlap(src, dst), *kernel, [=](Pixel32 filtered, Pixel32 source, Pixel32) {
        return Pixel32::FromWord((filtered.Word() & filteredBits) | (source.Word() & ~filteredBits));
    });
}

void QK_ImageOps::FilterAddImage(const QK_image* src, const QK_image* dst, const QK_filterKernel* kernel) {
    ConvolveImage(Overlap(src, dst), *kernel, [](Pixel32 filtered, Pixel32, Pixel32 destination) {
        filtered.a = 0;
        return PixelOf(ChannelsOf(destination) + ChannelsOf(filtered));
    });
}
