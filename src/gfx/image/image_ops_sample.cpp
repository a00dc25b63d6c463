#include <algorithm>

#include "base/math/numeric.h"
#include "gfx/image/pixel_loops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr int kAlphaLane = 0;

/// The two pixel indices on either side of a coordinate, and how far it lies from the first to the second.
struct SampleSpan {
    SampleSpan(float coordinate, int size, bool wrap) {
        const float extent = static_cast<float>(size);
        if (wrap && !(coordinate >= 0 && coordinate < extent)) {
            coordinate = std::fmod(coordinate, extent);
            if (coordinate < 0)
                coordinate += extent;
            if (coordinate == extent)
                coordinate = 0;
        }
        coordinate = coordinate > 0 ? std::min(coordinate, extent) : 0;  // NaN too becomes 0.
        first = std::min(static_cast<int>(coordinate), size - 1);
        second = first + 1 < size ? first + 1 : wrap ? 0 : first;
        fraction = coordinate - static_cast<float>(first);
    }

    int first;
    int second;
    float fraction;
};

/// Where one end is transparent, only the alpha fades toward it.
FloatLanes Interpolate(float t, FloatLanes from, FloatLanes to) {
    const FloatLanes mixed = from + (to - from) * t;
    const bool fromIsClear = from[kAlphaLane] < kEpsilon;
    if (fromIsClear == (to[kAlphaLane] < kEpsilon))
        return mixed;
    FloatLanes visible = fromIsClear ? to : from;
    visible[kAlphaLane] = mixed[kAlphaLane];
    return visible;
}

}  // namespace

uint32_t QK_ImageOps::SampleImage(const QK_image* image, float x, float y, bool wrap) {
    if (!HasPixels32(image))
        return 0;
    const SampleSpan across(x, image->width, wrap);
    const SampleSpan down(y, image->height, wrap);
    const auto sampleRow = [&](const Pixel32* row) {
        return Interpolate(across.fraction, ChannelsOf(row[across.first]), ChannelsOf(row[across.second]));
    };

    const FloatLanes top = sampleRow(image->Row32(down.first));
    const Pixel32* bottom = image->Row32(down.second);
    const bool allClear = top[kAlphaLane] < kEpsilon && bottom[across.first].a == 0 && bottom[across.second].a == 0;
    return PixelOf((allClear ? top : Interpolate(down.fraction, top, sampleRow(bottom))) + 0.5f).Word();
}
