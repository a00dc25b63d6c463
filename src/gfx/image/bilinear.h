#pragma once

#include "base/math/numeric.h"
#include "gfx/image/pixel_quad.h"
#include "gfx/image/qk_image.h"

/// Two neighbouring columns or rows, and how far a sample lies from the first to the second.
struct SampleSpan {
    int first;
    int second;
    float fraction;
};

/// The bilinear mix of four pixels of a 32-bit image. Transparent pixels lend no colour, so that they do not darken the
/// rim of what is visible; where all is transparent, the result is the first row's mix if `keepsHiddenColor`,
/// else all zero.
inline Pixel32 SampleBetween(const QK_image& image, const SampleSpan& across, const SampleSpan& down,
                             bool keepsHiddenColor) {
    constexpr int kAlphaLane = 0;
    const auto mix = [](float t, FloatLanes from, FloatLanes to) {
        const FloatLanes mixed = from + (to - from) * t;
        const bool fromIsClear = from[kAlphaLane] < kEpsilon;
        if (fromIsClear == (to[kAlphaLane] < kEpsilon))
            return mixed;
        FloatLanes visible = fromIsClear ? to : from;
        visible[kAlphaLane] = mixed[kAlphaLane];
        return visible;
    };
    const auto sampleRow = [&](const Pixel32* row) {
        return mix(across.fraction, ChannelsOf(row[across.first]), ChannelsOf(row[across.second]));
    };

    const FloatLanes top = sampleRow(image.Row32(down.first));
    const Pixel32* bottom = image.Row32(down.second);
    const bool allClear = top[kAlphaLane] < kEpsilon && bottom[across.first].a == 0 && bottom[across.second].a == 0;
    if (allClear && !keepsHiddenColor)
        return {};
    return PixelOf((allClear ? top : mix(down.fraction, top, sampleRow(bottom))) + 0.5f);
}
