#include <numeric>

#include "base/math/numeric.h"
#include "gfx/image/qk_filter_kernel.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/separable_blur.h"

namespace {

template <class Lanes>
Lanes Truncated(Lanes values) {
    return __builtin_convertvector(__builtin_convertvector(values, IntLanes), Lanes);
}

/// A weighted sum of neighbours; `finish` turns the sum into a byte's value.
template <class LanesType, class Finish>
struct Convolution {
    using Lanes = LanesType;
    static constexpr int kRepeats = 1;

    void Apply(const Lanes* in, Lanes* out, int length) const {
        // Several sums at once, so that no addition has to wait for the one before.
        constexpr int kBatch = BlurLine<Lanes>::kSlack;
        for (int i = 0; i < length; i += kBatch) {
            Lanes sums[kBatch] = {};
            const Lanes* tap = in + i - reach;
            for (Lanes weight : weights) {
#pragma GCC unroll 4
                for (int k = 0; k < kBatch; ++k)
                    sums[k] += tap[k] * weight;
                ++tap;
            }
#pragma GCC unroll 4
            for (int k = 0; k < kBatch; ++k)
                out[i + k] = finish(sums[k]);
        }
    }

    int reach;
    std::vector<Lanes> weights;
    Finish finish;
};

template <class Lanes, class Weight, class Finish>
void Convolve(const QK_image* image, BlurChannels channels, const std::vector<Weight>& weights, Finish finish) {
    if (!HasPixels32(image))
        return;
    // Taps further out than the image is long all see an edge pixel, so they are merged. This bounds the cost.
    const int fullReach = static_cast<int>(weights.size() / 2);
    const int reach = std::min(fullReach, std::max(image->width, image->height));
    std::vector<Lanes> merged(2 * reach + 1);
    for (int k = -fullReach; k <= fullReach; ++k)
        merged[std::clamp(k, -reach, reach) + reach] += weights[k + fullReach];
    BlurSeparably(image, channels, Convolution<Lanes, Finish>{reach, std::move(merged), finish});
}

/// The weighted mean, rounded down.
void ConvolveIntegers(const QK_image* image, BlurChannels channels, const std::vector<int>& weights) {
    // Floats multiply and divide faster, and are exact for whole numbers up to here.
    constexpr int kLargestExactFloat = 1 << 24;
    const int total = std::max(std::reduce(weights.begin(), weights.end()), 1);
    if (total > kLargestExactFloat / 255)
        return Convolve<IntLanes>(image, channels, weights, [total](IntLanes sum) { return sum / total; });
    const float divisor = static_cast<float>(total);
    Convolve<FloatLanes>(image, channels, std::vector<float>(weights.begin(), weights.end()),
                         [divisor](FloatLanes sum) { return Truncated(sum / divisor); });
}

void SmoothBlur(const QK_image* image, BlurChannels channels, int radius) {
    if (radius < 1)
        return;
    QK_filterKernel kernel;
    QK_ImageOps::PrepareBlur(&kernel, &radius);
    // The row below the middle one: shadows were tuned with it.
    const int32_t* row = kernel.weights[radius + 1];
    ConvolveIntegers(image, channels, {row, row + 2 * radius + 1});
}

/// The mean of a sliding window, rounded down.
struct BoxFilter {
    using Lanes = FloatLanes;
    static constexpr int kRepeats = 2;

    explicit BoxFilter(int size) {
        constexpr int kNarrowest = 3;
        constexpr int kWidest = 128;
        // The odd number nearest to half the size, the greater of two.
        width = std::clamp(size / 2 | 1, kNarrowest, kWidest);
        reach = width / 2;
    }

    void Apply(const Lanes* in, Lanes* out, int length) const {
        const Lanes* window = in - reach;
        const float divisor = static_cast<float>(width);
        Lanes sum = std::accumulate(window, window + width, Lanes{});
        for (int i = 0; i < length; ++i) {
            out[i] = Truncated(sum / divisor);
            sum += window[i + width] - window[i];
        }
    }

    int width;
    int reach;
};

// The bell of a wider blur than this is lower than kEpsilon everywhere.
constexpr float kWidestSigma = 400000;

/// The bell curve over the taps, scaled so that the least weight that counts is 1. Empty when there is nothing to do.
std::vector<float> GaussianWeights(float sigma) {
    constexpr float kE = 2.7182817f;
    const int reach = QK_ImageOps::BlurFloatReach(sigma);
    if (reach == 0)
        return {};
    const float variance = sigma * sigma;
    std::vector<float> weights;
    float least = INFINITY;
    for (int k = -reach; k <= reach; ++k) {
        const float distance = static_cast<float>(k);
        weights.push_back(std::pow(kE, -distance * distance / (2 * variance)) / std::sqrt(kTwoPiF * variance));
        if (weights.back() > kEpsilon)
            least = std::min(least, weights.back());
    }
    if (std::isinf(least))
        return {};
    for (float& weight : weights)
        weight /= least;
    return weights;
}

void IntegerGaussianBlur(const QK_image* image, BlurChannels channels, float sigma) {
    std::vector<int> weights;
    for (float weight : GaussianWeights(sigma))
        weights.push_back(RoundToInt(weight));
    if (!weights.empty())
        ConvolveIntegers(image, channels, weights);
}

}  // namespace

void QK_ImageOps::Blur(const QK_image* image, int radius) {
    SmoothBlur(image, BlurChannels::kAll, radius);
}

void QK_ImageOps::AlphaBlur(const QK_image* image, int radius) {
    SmoothBlur(image, BlurChannels::kAlpha, radius);
}

void QK_ImageOps::BlurQuick(const QK_image* image, int size) {
    BlurSeparably(image, BlurChannels::kAll, BoxFilter(size));
}

void QK_ImageOps::AlphaBlurQuick(const QK_image* image, int size) {
    BlurSeparably(image, BlurChannels::kAlpha, BoxFilter(size));
}

int QK_ImageOps::BlurQuickReach(int size) {
    return BoxFilter(size).reach * BoxFilter::kRepeats;
}

void QK_ImageOps::BlurFloat(const QK_image* image, float sigma) {
    if (gSSEAvailable)
        BlurFloat_SSE(image, sigma);
    else
        IntegerGaussianBlur(image, BlurChannels::kAll, sigma);
}

void QK_ImageOps::BlurFloat_SSE(const QK_image* image, float sigma) {
    std::vector<float> weights = GaussianWeights(sigma);
    if (weights.empty())
        return;
    const float total = std::accumulate(weights.begin(), weights.end(), 0.0f);
    for (float& weight : weights)
        weight /= total;
    Convolve<FloatLanes>(image, BlurChannels::kAll, weights, [](FloatLanes sum) {
        // A float this large has no bits left for a fraction: adding it rounds to nearest, ties to even.
        constexpr float kRounder = 0x1p23f;
        return (sum < 255 ? sum : 255) + kRounder - kRounder;
    });
}

void QK_ImageOps::AlphaBlurFloat(const QK_image* image, float sigma) {
    IntegerGaussianBlur(image, BlurChannels::kAlpha, sigma);
}

int QK_ImageOps::BlurFloatReach(float sigma) {
    return sigma >= kEpsilon && sigma < kWidestSigma ? std::max(2, static_cast<int>(2 * sigma) + 1) : 0;
}
