#pragma once

#include <cstdint>

/// The weights of a square convolution, for QK_ImageOps::FilterImage.
struct QK_filterKernel {
    static constexpr int kMaxRadius = 30;

    /// 1 to kMaxRadius; the kernel is 2 · radius + 1 pixels on a side.
    int32_t radius = 1;
    /// The divisor, at least 1.
    int32_t sum = 1;
    /// weights[dy + radius][dx + radius].
    int32_t weights[64][64] = {};
};
